/*
 * Compares the addresses and query texts that ZKFunctionURLs builds with expected texts written
 * out in full. The helpers assemble a receiver and an app record, and the fixture fixes host
 * names, country and device kind, so the results do not depend on the machine. Where escaping
 * itself is in question, Python's urllib serves as an independent second opinion, either escaping
 * the same texts or reading a built address back into its query pairs.
 */
#include "app/cloud/ZKFunctionURLs.h"
#include "app/receivers/ZKChromecastDevice.h"
#include "app/receivers/ZKDemoDevice.h"
#include "app/receivers/ZKGenericDevice.h"
#include "app/receivers/ZKOfflineDevice.h"
#include "app/receivers/ZKRemoteHost.h"
#include "app/receivers/ZKScreenDevice.h"
#include "platform/core/ProgrammingError.h"
#include "platform/foundation/DeviceInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using Dictionary = ZKPrototypeDevice::StringDictionary;
using URLs = ZKFunctionURLs;

// Name, model and parameters sit on a remote host attached to the device, and the builders' output
// follows from them: "deviceid" comes out as "da", and "family" and "type" are joined, so "lumora"
// and "music" give "type=lumoramusic". The model stays unset unless a case wants it to decide the
// type.
std::shared_ptr<ZKGenericDevice> dongle(const std::string& name, Dictionary parameters,
                                        std::optional<std::string> model = std::nullopt) {
    auto host = ZKRemoteHost::create();
    host->setIpAddress("127.0.0.1");
    host->setHostName(name);
    host->setDeviceModel(std::move(model));
    host->setParameters(std::move(parameters));
    auto device = ZKGenericDevice::create();
    device->setRemoteHost(host);
    return device;
}

// The values surface under other keys in the addresses: "mac_address" as "aa" with its colons
// escaped to "%3A", "app_version" as "av", "os_type" as "os", and "language" as "l" on the guide
// download page.
plat::Value appInfo() {
    plat::Value info(Json::objectValue);
    info["mac_address"] = "AA:BB:CC";
    info["app_version"] = "2.3.1";
    info["language"] = "zh-TW";
    info["os_type"] = "ios";
    return info;
}

// A missing address becomes a visible text, so it fails as an ordinary mismatch instead of an
// access to an empty optional.
std::string text(const std::optional<plat::URL>& url) {
    return url ? url->absoluteString() : "<no URL>";
}

// Runs a Python snippet that reads its input on standard input; gives what it prints.
std::string python(const std::string& script, const std::string& input) {
    auto result = support::runProcess({"python3", "-c", script}, input);
    // EXPECT is used because ASSERT macros work only in functions returning void. When the script
    // fails, its error output is shown and the caller still gets whatever was printed.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
}

class FunctionURLs : public ::testing::Test {
protected:
    // The home member is built before this body runs, so the configuration can be written into it
    // here, ahead of any builder call. The pinned tablet and country give "tt=tb" and "al=TW" in
    // the expected texts; a test that needs other values pins them again.
    FunctionURLs() {
        home.writeConfig(config());
        plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::pad);
        plat::DeviceInfo::shared().pinCountry("TW");
    }

    // Three different host names let a finished address show which setting it was built from.
    static plat::Value config() {
        plat::Value settings(Json::objectValue);
        settings["cloudHost"] = "cloud.test";
        settings["cloudTestHost"] = "cloudtest.test";
        settings["schemaPushHost"] = "push.test";
        return settings;
    }

    TestHome home;
};

// Every builder, for a music dongle named "Living Room" on a tablet in Taiwan.
TEST_F(FunctionURLs, EveryBuilderGivesItsText) {
    // The space in the name and the colons in the app's address make sure that escaping is
    // exercised in nearly every expected text.
    auto device = dongle("Living Room", {{"deviceid", "00AABB"}, {"family", "lumora"}, {"type", "music"}});
    auto info = appInfo();
    const std::string R = "http://cloud.test";
    const std::string full = "tt=tb&al=TW&os=ios&ac=Living%20Room&da=00AABB&type=lumoramusic&aa=AA%3ABB%3ACC&av=2.3.1";
    // This is the full text without its leading "tt" and "al"; parametersBasicWithLocale puts only
    // "al" back in front.
    const std::string basic = "os=ios&ac=Living%20Room&da=00AABB&type=lumoramusic&aa=AA%3ABB%3ACC&av=2.3.1";
    // The older builders take plain texts instead of a device, send no "type" and order their keys
    // differently, so they need a common part of their own. What varies between them, such as "av"
    // and "tt", is added in each case.
    const std::string old = "al=TW&ac=Living%20Room&da=00AABB&aa=AA%3ABB%3ACC";
    // One generic lambda calls the builders that take the same four texts: name, device id, app
    // address and version. The version is passed even where the expected address has no "av".
    // Builders with a shorter argument list are called directly in the table.
    auto older = [&](auto builder) { return text(builder("Living Room", "00AABB", "AA:BB:CC", "2.3.1")); };

    // Each call is wrapped in a function, so nothing is built until the loop below runs it. The
    // comparison is by exact text, which means that the order of keys and the separators count
    // too, including the "?&" with which many of the older queries begin.
    const std::vector<std::pair<std::function<std::string()>, std::string>> cases = {
        {[&] { return URLs::helpURLString("x", device, info); }, R + "/help.php?af=x&" + full},
        {[&] { return URLs::infoURLString("x", device, info); }, R + "/info.php?af=x&" + full},
        {[&] { return URLs::jsonURLString("x", device, info); }, R + "/test.php?af=x&" + full},
        {[&] { return URLs::namedPage("p.php", "x", device, info); }, R + "/p.php?af=x&" + full},
        {[&] { return URLs::defaultURLString("x", device, info); }, R + "/webdefault.php?af=x&" + full},
        {[&] { return URLs::parametersBasicWithLocale(device, info); }, "al=TW&" + basic},
        {[&] { return text(URLs::lumoraHelpURLWithDevice(device, info)); }, R + "/help.php?af=lumora&" + full},
        {[&] { return text(URLs::dlnaHelpURLWithDevice(device, info)); }, R + "/help.php?af=dlna&" + full},
        {[&] { return text(URLs::lumoairHelpURLWithDevice(device, info)); }, R + "/help.php?af=lumoair&" + full},
        {[&] { return text(URLs::dlnaSupportURLWithDevice(device, info)); }, R + "/info.php?af=dlna&" + full},
        {[&] { return text(URLs::lumoairSupportURLWithDevice(device, info)); }, R + "/info.php?af=lumoair&" + full},
        {[&] { return text(URLs::dlnaJSONSupportURLWithDevice(device, info)); }, R + "/test.php?af=dlna&" + full},
        {[&] { return text(URLs::lumoairJSONSupportURLWithDevice(device, info)); }, R + "/test.php?af=lumoair&" + full},
        {[&] { return text(URLs::webEntryURLWithDevice(device, info)); }, R + "/webdefault.php?af=web&" + full},
        {[&] { return text(URLs::cloudVideoURLWithDevice(device, info)); },
         R + "/webdefault.php?af=cloudvideo&" + full},
        {[&] { return text(URLs::newsURLWithDevice(device, info)); }, R + "/webdefault.php?af=news&" + full},
        {[&] { return text(URLs::socialityURLWithDevice(device, info)); }, R + "/social_page.php?af=social&" + full},
        {[&] { return text(URLs::mapURLWithDevice(device, info)); }, R + "/webdefault.php?af=map&" + full},
        {[&] { return text(URLs::tvURLWithDevice(device, info)); }, R + "/webdefault.php?af=tv&" + full},
        {[&] { return text(URLs::commentURLWithDevice(device, info)); }, R + "/webdefault.php?af=comment&" + full},
        {[&] { return text(URLs::updateURLWithDevice(device, info)); }, R + "/webdefault.php?af=update&" + full},
        {[&] { return text(URLs::helpURLWithDevice(device, info)); }, R + "/download_qsg.php?&l=zh-TW"},
        {[&] { return text(URLs::radioURL("http://127.0.0.1:8080/", device, info)); },
         R + "/liveradio.php?af=radio&u=http://127.0.0.1:8080/&" + full},
        {[&] { return text(URLs::commentResponseURLWithDevice(device, info)); },
         R + "/upgrade/lumora/appupgrade/cmmt_notice.php?af=comment&" + basic},
        {[&] { return text(URLs::lumoraingAdvertisementURLWithDevice(device, info)); },
         R + "/adver.php?af=adver&" + full},
        {[&] { return text(URLs::chromecastMoreSupportURLWithDevice(device, info)); },
         R + "/msg/lumovschrome.php?af=vstable&" + full},
        {[&] { return text(URLs::demoModeSupportURLWithDevice(device, info)); },
         R + "/msg/lumomore.php?ac=demomode&aa=AA%3ABB%3ACC&av=2.3.1"},
        {[&] { return text(URLs::airControlURLWithDevice(device)); }, "http://127.0.0.1/rs232_ctrl.html"},
        {[&] { return text(URLs::airDiskURLWithDevice(device)); }, "http://127.0.0.1/airdisk.html"},
        {[&] { return text(URLs::airSetupURLWithDevice(device)); }, "http://127.0.0.1/websetting.html"},
        {[&] { return text(URLs::airViewURLWithDevice(device)); }, "http://127.0.0.1/cbv.html"},
        {[&] { return text(URLs::airControlURL("127.0.0.2")); }, "http://127.0.0.2/rs232_ctrl.html"},
        {[&] { return text(URLs::airDiskURL("127.0.0.2")); }, "http://127.0.0.2/airdisk.html"},
        {[&] { return text(URLs::airSetupURL("127.0.0.2")); }, "http://127.0.0.2/websetting.html"},
        {[&] { return URLs::appInfoPathWithDevice(device, info); }, "appinfo_rx.php?type=lumoramusic&dongle=00AABB"},
        {[&] { return URLs::dongleInfoPathWithDevice(device, info); },
         "dongleinfo_rx.php?type=lumoramusic&app=AA%3ABB%3ACC"},
        {[&] { return URLs::webVideoPathWithDevice(device, info); }, "webvideo_rx.php?type=lumoramusic"},
        {[&] { return URLs::schemaPushBaseURLString(); }, "http://push.test/"},
        {[&] { return text(URLs::schemaPushBaseURL()); }, "http://push.test/"},
        {[&] { return URLs::siteString() + URLs::urlDivertJSPath(); }, R + "/view/updatejs.php"},
        {[&] { return older(URLs::lumoraHelpURL); }, R + "/help.php?&os=ios&af=lumora&" + old},
        {[&] { return older(URLs::dlnaHelpURL); }, R + "/help.php?&os=ios&af=dlna&" + old},
        {[&] { return older(URLs::lumoairHelpURL); }, R + "/help.php?&os=ios&af=lumoair&" + old},
        {[&] { return older(URLs::dlnaSupportURL); }, R + "/info.php?&os=ios&af=dlna&" + old},
        {[&] { return older(URLs::lumoairSupportURL); }, R + "/info.php?&os=ios&af=lumoair&" + old},
        {[&] { return older(URLs::localeHelpURL); }, R + "/webdefault.php?&os=ios&af=web&" + old + "&tt=tb"},
        {[&] { return older(URLs::dlnaJSONSupportURL); }, R + "/test.php?&os=ios&af=dlna&" + old + "&tt=tb"},
        {[&] { return older(URLs::lumoairJSONSupportURL); }, R + "/test.php?&os=ios&af=lumoair&" + old + "&tt=tb"},
        {[&] { return older(URLs::cloudVideoURL); }, R + "/webdefault.php?&os=ios&af=cloudvideo&" + old + "&tt=tb"},
        {[&] { return older(URLs::newsURL); }, R + "/webdefault.php?&os=ios&af=news&" + old + "&tt=tb"},
        {[&] { return older(URLs::socialityURL); },
         R + "/social_page.php?&os=ios&af=social&" + old + "&av=2.3.1&tt=tb"},
        {[&] { return older(URLs::mapURL); }, R + "/webdefault.php?&os=ios&af=map&" + old + "&tt=tb"},
        {[&] { return older(URLs::tvURL); }, R + "/webdefault.php?&os=ios&af=tv&" + old + "&tt=tb"},
        {[&] { return older(URLs::commentURL); }, R + "/webdefault.php?&os=ios&af=comment&" + old + "&av=2.3.1&tt=tb"},
        {[&] { return older(URLs::updateURL); }, R + "/webdefault.php?&os=ios&af=update&" + old + "&av=2.3.1&tt=tb"},
        {[&] { return older(URLs::commentResponseURL); },
         R + "/upgrade/lumora/appupgrade/cmmt_notice.php?&af=comment&ac=Living%20Room&da=00AABB&aa=AA%3ABB%3ACC"},
        {[&] { return older(URLs::chromecastMoreSupportURL); },
         R + "/msg/"
             "lumovschrome.php?&al=TW&ac=Living%20Room&tt=tb&af=vstable&os=ios&da=00AABB&aa=AA%3ABB%3ACC&av=2.3.1"},
        {[&] { return text(URLs::lumoraingAdvertisementURL("Living Room", "00AABB", "AA:BB:CC")); },
         R + "/adver.php?os=ios&af=adver&" + old},
        {[&] { return text(URLs::demoModeSupportURLViaApp("AA:BB:CC", "2.3.1")); },
         R + "/msg/lumomore.php?&ac=demomode&aa=AA%3ABB%3ACC&av=2.3.1"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The index is the only name a case has, counted from 0, so inserting a case shifts the
        // numbers of those after it.
        EXPECT_EQ(cases[i].first(), cases[i].second) << "case " << i;
    }
}

// Without a receiver or an app-information record every value is its placeholder.
TEST_F(FunctionURLs, PlaceholdersWhenNothingIsKnown) {
    // This undoes the fixture's pins: no country gives "UNKNOWN_LOCALE", and an unspecified device
    // kind counts as a phone, "tt=ph".
    plat::DeviceInfo::shared().pinCountry(std::nullopt);
    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::unspecified);
    // A default value is JSON null and not an empty object, so the builders must cope with a
    // record that has no members to look up.
    const plat::Value none;
    // The type is the exception among the values: it falls back to the ordinary "lumora" and not
    // to an UNKNOWN text.
    EXPECT_EQ(URLs::parametersFull(nullptr, none),
              "tt=ph&al=UNKNOWN_LOCALE&os=UNKNOWN_IDEVICE_OS&ac=UNKNOWN_DONGLE&da=UNKNOWN_DONGLE_ID&type=lumora"
              "&aa=UNKNOWN_IDEVICE&av=UNKNOWN_APPVERSION");
    EXPECT_EQ(text(URLs::airControlURLWithDevice(nullptr)), "http://UNKNOWN_DONGLE_IP/rs232_ctrl.html");
    EXPECT_EQ(text(URLs::helpURLWithDevice(nullptr, none)), "http://cloud.test/download_qsg.php?&l=UNKNOWN_LANGUAGE");
    // The report path carries no query at all, so it is the same with nothing known and with a
    // full receiver and record.
    EXPECT_EQ(URLs::webVideoReportPathWithDevice(nullptr, none), "videoreport_rx.php");
    EXPECT_EQ(URLs::webVideoReportPathWithDevice(dongle("A", {}), appInfo()), "videoreport_rx.php");
    EXPECT_EQ(URLs::buildQueryPath({}), "");

    plat::DeviceInfo::shared().pinIdiom(plat::UserInterfaceIdiom::phone);
    EXPECT_EQ(URLs::phoneOrTablet(), "ph");

    // A missing receiver still gives an address with a placeholder host, as checked above, but a
    // missing IP address handed over directly is treated as a caller's mistake and throws.
    EXPECT_THROW(URLs::airControlURL(std::nullopt), plat::ProgrammingError);
    EXPECT_THROW(URLs::airDiskURL(std::nullopt), plat::ProgrammingError);
    EXPECT_THROW(URLs::airSetupURL(std::nullopt), plat::ProgrammingError);
}

// The cases fix an order of precedence. A model of "lumora-lite" wins even over the family
// "other"; the family "lumorapro" then stands alone and ignores the type "car"; only the family
// "lumora" is joined with a type.
TEST_F(FunctionURLs, DongleTypeByKind) {
    auto screen = ZKScreenDevice::create(nullptr, {}, {});
    auto cast = ZKChromecastDevice::create({"C1", "Cast", "127.0.0.3", 8009, "Cast"});
    // Spelling is exact: the type "Music" is not recognised and leaves plain "lumora", and the
    // family "LUMORAPRO" is not taken for "lumorapro". The other receiver kinds have fixed names,
    // while an offline, unattached or null receiver falls back to "lumora".
    const std::vector<std::pair<std::shared_ptr<ZKPrototypeDevice>, std::string>> cases = {
        {dongle("d", {{"family", "other"}}, "lumora-lite"), "lumoralite"},
        {dongle("d", {{"family", "lumorapro"}, {"type", "car"}}), "lumorapro"},
        {dongle("d", {{"family", "lumora"}, {"type", "car"}}), "lumoracar"},
        {dongle("d", {{"family", "lumora"}, {"type", "music"}}), "lumoramusic"},
        {dongle("d", {{"family", "lumora"}, {"type", "lite"}}), "lumoralite"},
        {dongle("d", {{"family", "lumora"}, {"type", "Music"}}), "lumora"},
        {dongle("d", {{"family", "lumora"}}), "lumora"},
        {dongle("d", {{"family", "LUMORAPRO"}}), "lumora"},
        {ZKGenericDevice::create(), "lumora"},
        {cast, "chromecast"},
        {ZKDemoDevice::create(), "demo"},
        {screen, "android"},
        {ZKOfflineDevice::create(), "lumora"},
        {nullptr, "lumora"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(URLs::dongleType(cases[i].first), cases[i].second) << "case " << i;
    }
}

// The whole-text escaper agrees with Python's quote over the same safe set, and keeps "%XX".
TEST_F(FunctionURLs, EscaperAgreesWithPython) {
    // The texts cover multi-byte characters, spaces, a "%" that starts no escape, characters that
    // must be escaped and those that must stay. None contains a valid "%XX", because Python would
    // escape its percent sign again while this escaper keeps it; that difference is checked
    // separately at the end.
    const std::vector<std::string> texts = {"Café 東京 ü", "a b",       "100% sure",
                                            "x#y|z[0]^2",  "\"<>\\`{}", "ok;/?:@&=+$,!*'()-_.~"};
    // The safe set lists only the punctuation that quote would otherwise escape; it leaves
    // letters, digits and "_.-~" alone by itself.
    const std::string script =
        "import sys, urllib.parse\n"
        "for line in sys.stdin.read().split('\\n'):\n"
        "    print(urllib.parse.quote(line, safe=\";/?:@&=+$,!*'()\"))\n";
    std::string input, expected;
    for (const auto& t : texts) {
        // Newlines go between the texts and not after the last one, since the script splits on
        // them and a trailing one would make it print an extra empty line.
        input += (input.empty() ? "" : "\n") + t;
    }
    auto lines = python(script, input);
    std::string mine;
    for (const auto& t : texts) {
        // Here each text does get a newline, to match what Python's print adds.
        mine += URLs::escapeURLText(t) + "\n";
    }
    EXPECT_EQ(mine, lines);
    // "%41" is a complete escape and stays. In "%4g" the second digit is not hexadecimal, so its
    // percent sign becomes "%25" and the result is "%254g"; the lone "%" at the end becomes "%25"
    // as well.
    EXPECT_EQ(URLs::escapeURLText("a%41 %4g %"), "a%41%20%254g%20%25");
}

// The flag takes effect on the next call, with no object to rebuild: the same builders move from
// cloud.test to cloudtest.test. The push host and the paths without a host must not change.
TEST_F(FunctionURLs, DebugModeMovesCloudPagesOnly) {
    auto device = dongle("TV", {{"deviceid", "D1"}});
    // Taken before the switch, to be compared with the same call after it.
    const std::string path = URLs::appInfoPathWithDevice(device, appInfo());
    EXPECT_EQ(URLs::siteString(), "http://cloud.test");

    plat::UserDefaults::standard().setBool(true, kZKIsURLDebugMode);
    // A reverse search limited to position 0 is a prefix test; the host and page are what matter
    // here, not the rest of the query.
    EXPECT_EQ(
        text(URLs::newsURLWithDevice(device, appInfo())).rfind("http://cloudtest.test/webdefault.php?af=news&", 0), 0u);
    EXPECT_EQ(text(URLs::siteURL()), "http://cloudtest.test");
    EXPECT_EQ(URLs::schemaPushBaseURLString(), "http://push.test/");
    EXPECT_EQ(URLs::appInfoPathWithDevice(device, appInfo()), path);
}

// Names and values from outside arrive whole: they cannot add or change a query key.
TEST_F(FunctionURLs, OutsideValuesStayInTheirPairs) {
    // parse_qs gathers all values of a key in a list, so a smuggled second "aa" would show up as
    // an extra entry. Sorted keys make the printed text independent of the order in the address.
    const std::string script =
        "import sys, json, urllib.parse\n"
        "u = urllib.parse.urlsplit(sys.stdin.read())\n"
        "print(json.dumps(urllib.parse.parse_qs(u.query), sort_keys=True))\n";
    // Unescaped, this name would end at "TV" and add "evil" as another "aa" value. The "=" in the
    // device id checks the same for a value that looks like a pair.
    auto evil = text(URLs::webEntryURLWithDevice(dongle("TV&aa=evil", {{"deviceid", "D=1"}}), appInfo()));
    EXPECT_EQ(python(script, evil),
              "{\"aa\": [\"AA:BB:CC\"], \"ac\": [\"TV&aa=evil\"], \"af\": [\"web\"], \"al\": [\"TW\"], "
              "\"av\": [\"2.3.1\"], \"da\": [\"D=1\"], \"os\": [\"ios\"], \"tt\": [\"tb\"], \"type\": [\"lumora\"]}\n");
    // Query parsing reads a raw "+" as a space, so the name comes back as "A+B" only if the plus
    // was sent as "%2B".
    auto plus = text(URLs::newsURL("A+B", "D", "M", "V"));
    EXPECT_NE(python(script, plus).find("\"ac\": [\"A+B\"]"), std::string::npos) << plus;

    // The shared address has its own "?", "=" and "&", which must all arrive inside the single
    // value "next" and not split into further keys.
    auto share = URLs::facebookShareVideoURLviaQOVLA(*plat::URL::parse("http://127.0.0.1/v?id=1&t=2"), "Café & Bar");
    ASSERT_TRUE(share);
    // The empty text stands in for a missing base, so that case fails the comparison instead of
    // dereferencing nothing.
    EXPECT_EQ(share->baseURL() ? share->baseURL()->absoluteString() : "", "http://cloud.test/fb/video.php");
    // json.dumps writes "é" as an ASCII escape, hence the doubled backslash in this literal, and
    // print adds the final newline.
    EXPECT_EQ(python(script, share->absoluteString()),
              "{\"next\": [\"http://127.0.0.1/v?id=1&t=2\"], \"title\": [\"Caf\\u00e9 & Bar\"]}\n");
}

// The first call only serves to learn the path. The folder is then removed with its contents, so
// the second call has to create it again and must still return the same path.
TEST_F(FunctionURLs, LocalSupportFolderIsMadeWhenMissing) {
    std::filesystem::path folder = URLs::localSupportDirectoryPath();
    std::filesystem::remove_all(folder);
    EXPECT_EQ(URLs::localSupportDirectoryPath(), folder.string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
