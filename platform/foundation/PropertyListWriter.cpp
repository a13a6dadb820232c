/*
 * Writes a value as an XML property list, the counterpart of PropertyList::read. write lays down
 * the declaration, the document type and the plist element, and the recursive
 * writePropertyListValue fills in the single top value. Each OpenElement needs its CloseElement in
 * the same case, because the printer nests whatever comes next inside the element still open.
 * writeFile builds the full text in memory before the file is touched.
 */
#include "platform/foundation/Files.h"
#include "platform/foundation/PropertyList.h"

#include <tinyxml2.h>

#include <string>

namespace plat {

namespace {

void writePropertyListValue(tinyxml2::XMLPrinter& printer, const Value& value) {
    switch (value.type()) {
        case Json::objectValue:
            printer.OpenElement("dict");
            // JsonCpp keeps members sorted by name, so equal values give the same text whatever
            // the order of insertion.
            for (const auto& key : value.getMemberNames()) {
                printer.OpenElement("key");
                printer.PushText(key.c_str());
                printer.CloseElement();
                writePropertyListValue(printer, value[key]);
            }
            printer.CloseElement();
            break;
        case Json::arrayValue:
            printer.OpenElement("array");
            for (const auto& item : value) {
                writePropertyListValue(printer, item);
            }
            printer.CloseElement();
            break;
        case Json::booleanValue:
            // A boolean is carried by the element's name and has no text.
            printer.OpenElement(value.asBool() ? "true" : "false");
            printer.CloseElement();
            break;
        case Json::intValue:
        case Json::uintValue:
            printer.OpenElement("integer");
            // asString prints signed and unsigned numbers alike, so integers above INT64_MAX keep
            // their value.
            printer.PushText(value.asString().c_str());
            printer.CloseElement();
            break;
        case Json::realValue:
            printer.OpenElement("real");
            printer.PushText(value.asDouble());
            printer.CloseElement();
            break;
        case Json::stringValue:
        // A null shares the string case, so it reads back as an empty string and no longer as
        // null.
        case Json::nullValue:
            printer.OpenElement("string");
            printer.PushText(value.isNull() ? "" : value.asCString());
            printer.CloseElement();
            break;
    }
}

}  // namespace

Data PropertyList::write(const Value& value) {
    tinyxml2::XMLPrinter printer;
    printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
    printer.PushUnknown(
        "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    printer.OpenElement("plist");
    printer.PushAttribute("version", "1.0");
    writePropertyListValue(printer, value);
    printer.CloseElement();
    // CStrSize counts the terminating zero, which must not end up in the data.
    const std::string text(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    return Data(text.begin(), text.end());
}

bool PropertyList::writeFile(const Value& value, const std::filesystem::path& path) {
    return files::writeFileAtomically(path, write(value));
}

}  // namespace plat
