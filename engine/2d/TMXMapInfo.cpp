/*
 * Turns the SAX callbacks of a map file into layer, tileset and object group records. startElement
 * gathers the attributes and passes them to one start method per element; data, image and object
 * then attach to the last record of their list, while m_parentElement routes properties and tells
 * a layer's tiles from a tileset's. Base64 text collects in m_currentString until endData decodes
 * it into the layer's grid. External tileset files are parsed recursively through the same object,
 * so they share this state, and m_externalDepth tells their events from the map's.
 */
#include "engine/2d/TMXMapInfo.h"

#include "engine/2d/Autoreleased.h"
#include "engine/base/Base64.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ZipUtils.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lumo2d {

namespace {

// The result refers either into the given map or to the static null value, so it must not outlive
// the map.
const Value& tmxAttribute(const ValueMap& attributes, const char* name) {
    static const Value absent;
    auto found = attributes.find(name);
    return found == attributes.end() ? absent : found->second;
}

std::string tmxText(const ValueMap& attributes, const char* name) {
    return tmxAttribute(attributes, name).asString();
}

bool tmxFlag(const std::string& text) {
    return text != "0" && text != "false";
}

// Converting a double outside int's range is undefined in C++, and clamp does not remove a NaN,
// hence the separate test before it.
int tmxClampToInt(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// Cells of a layer grid, or 0 when it may not have one.
int64_t tmxLayerCells(const Size& size) {
    // Written as a negated "greater than" so that a NaN size is refused along with zero and
    // negative ones.
    if (!(size.width > 0.0f && size.height > 0.0f)) {
        return 0;
    }
    // The product is formed in double and compared before the cast, so huge sizes cannot overflow.
    // Fractions drop: 2.5 x 3 gives 7 cells.
    const double cells = std::floor(static_cast<double>(size.width) * size.height);
    return cells <= static_cast<double>(TMXMapInfo::kMaxLayerCells) ? static_cast<int64_t>(cells) : 0;
}

// Keeps an attribute that is absent (null) distinct from one that is present but empty.
Value tmxTextOrNull(const ValueMap& attributes, const char* name) {
    auto found = attributes.find(name);
    return found == attributes.end() ? Value() : Value(found->second.asString());
}

}  // namespace

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile) {
    return autoreleasedIfInit(new TMXMapInfo(), [&](TMXMapInfo* info) { return info->initWithTMXFile(tmxFile); });
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
    internalInit(tmxFile, "");
    m_malformed = false;
    // Both signals count: the parser's own result, and the flag that errorHandler may have raised
    // during the parse.
    if (!parseXMLFile(m_TMXFileName) || m_malformed) {
        log("TMXMapInfo: cannot read the map %s", tmxFile.c_str());
        return false;
    }
    return true;
}

// Only raises a flag; initWithTMXFile turns it into a failure once the parse has returned.
void TMXMapInfo::errorHandler(void*, const char*, int) {
    // A tileset file of the map is the map's own business only when it is the map itself.
    if (m_externalDepth == 0) {
        m_malformed = true;
    }
}

// Resets the parse state but not the record lists. An empty argument leaves the matching path as
// it was.
void TMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath) {
    if (!tmxFileName.empty()) {
        FileUtils* files = FileUtils::getInstance();
        m_TMXFileName = files != nullptr ? files->fullPathForFilename(tmxFileName) : tmxFileName;
    }
    if (!resourcePath.empty()) {
        m_resources = resourcePath;
    }
    m_objectGroups.reserve(4);
    m_currentString.clear();
    m_storingCharacters = false;
    m_layerAttribs = TMXLayerAttribNone;
    m_parentElement = TMXPropertyNone;
    m_currentFirstGID = -1;
}

// Runs again from inside startTileset while the map is still being read. Each call has its own
// parser, but the delegate and all its members are shared, and m_TMXFileName stays that of the
// map.
bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
    FileUtils* files = FileUtils::getInstance();
    SAXParser parser;
    if (files == nullptr || !parser.init("UTF-8")) {
        return false;
    }
    parser.setDelegate(this);
    return parser.parse(files->fullPathForFilename(xmlFilename));
}

std::string TMXMapInfo::pathBesideMap(const std::string& source) const {
    FileUtils* files = FileUtils::getInstance();
    if (files == nullptr) {
        return {};
    }
    // The folder keeps its trailing slash: "maps/a.tmx" gives "maps/". A map name without a slash
    // falls back to m_resources, or to an empty folder when that is empty too.
    const size_t slash = m_TMXFileName.rfind('/');
    const std::string folder = slash != std::string::npos ? m_TMXFileName.substr(0, slash + 1)
                               : m_resources.empty()      ? m_resources
                                                          : m_resources + "/";
    const std::string path =
        files->fullPathFromRelativeFile(source, slash != std::string::npos ? m_TMXFileName : folder);
    // Wherever the map lies, what it names stays in its folder tree.
    return !path.empty() && FileUtils::staysUnder(folder, path) ? path : std::string();
}

void TMXMapInfo::startElement(void*, const char* name, const char** atts) {
    ValueMap attributes;
    // The attributes come as a null-terminated run of name, value, name, value. With emplace, the
    // first of two equal names wins.
    for (const char** pair = atts; pair != nullptr && pair[0] != nullptr && pair[1] != nullptr; pair += 2) {
        attributes.emplace(pair[0], Value(pair[1]));
    }
    const std::string element = name;
    if (element == "map") {
        startMap(attributes);
    } else if (element == "tileset") {
        startTileset(attributes);
    } else if (element == "tile") {
        startTile(attributes);
    } else if (element == "layer") {
        startLayer(attributes);
    } else if (element == "objectgroup") {
        startObjectGroup(attributes);
    } else if (element == "image") {
        startImage(attributes);
    } else if (element == "data") {
        startData(attributes);
    } else if (element == "object") {
        startObject(attributes);
    } else if (element == "property") {
        startProperty(attributes);
    } else if (element == "polygon") {
        startPoints(attributes, "points");
    } else if (element == "polyline") {
        startPoints(attributes, "polylinePoints");
    }
}

// An orientation other than these three leaves the current one in place. The sizes must be known
// before object groups and objects arrive, because their positions are computed from them.
void TMXMapInfo::startMap(const ValueMap& attributes) {
    const std::string orientation = tmxText(attributes, "orientation");
    if (orientation == "orthogonal") {
        m_orientation = TMXOrientationOrtho;
    } else if (orientation == "isometric") {
        m_orientation = TMXOrientationIso;
    } else if (orientation == "hexagonal") {
        m_orientation = TMXOrientationHex;
    }
    m_mapSize = Size(tmxAttribute(attributes, "width").asFloat(), tmxAttribute(attributes, "height").asFloat());
    m_tileSize =
        Size(tmxAttribute(attributes, "tilewidth").asFloat(), tmxAttribute(attributes, "tileheight").asFloat());
    m_parentElement = TMXPropertyMap;
}

void TMXMapInfo::startTileset(const ValueMap& attributes) {
    const std::string source = tmxText(attributes, "source");
    if (!source.empty() && m_externalDepth < kMaxExternalDepth) {
        // For example, a map entry with firstgid 101 stores 101 here; the tileset element in the
        // named file then takes 101, whatever firstgid it carries itself.
        if (m_externalDepth == 0) {  // a file's own firstgid never renumbers what the map gave
            m_currentFirstGID = std::max(tmxAttribute(attributes, "firstgid").asInt(), 0);
        }
        // Tells the tileset element inside the external file to use m_currentFirstGID. endElement
        // sets the flag again when a tileset closes, so a later inline tileset reads its own
        // firstgid.
        m_recordFirstGID = false;
        const std::string path = pathBesideMap(source);
        if (!path.empty()) {
            // The depth must be raised during the nested parse: errorHandler and the firstgid rule
            // above both depend on it, and it ends the recursion when files name each other.
            ++m_externalDepth;
            parseXMLFile(path);
            --m_externalDepth;
        }
        return;
    }
    auto* tileset = new TMXTilesetInfo();
    tileset->m_name = tmxText(attributes, "name");
    if (m_recordFirstGID) {
        tileset->m_firstGid = static_cast<uint32_t>(std::max(tmxAttribute(attributes, "firstgid").asInt(), 0));
    } else {
        // The stored number starts at -1, which the max turns into 0.
        tileset->m_firstGid = static_cast<uint32_t>(std::max(m_currentFirstGID, 0));
        m_currentFirstGID = 0;
    }
    tileset->m_spacing = static_cast<uint32_t>(tmxAttribute(attributes, "spacing").asInt());
    tileset->m_margin = static_cast<uint32_t>(tmxAttribute(attributes, "margin").asInt());
    tileset->m_tileSize =
        Size(tmxAttribute(attributes, "tilewidth").asFloat(), tmxAttribute(attributes, "tileheight").asFloat());
    // The creation reference is dropped once the list holds the record, which leaves the list to
    // keep it alive.
    m_tilesets.pushBack(tileset);
    tileset->release();
}

// Handles two different elements of one name. Inside a layer, a tile is the next cell of the grid;
// otherwise it opens the property dictionary of a tile in the latest tileset.
void TMXMapInfo::startTile(const ValueMap& attributes) {
    if (m_parentElement == TMXPropertyLayer) {
        if (m_layers.empty()) {
            return;
        }
        TMXLayerInfo* layer = m_layers[m_layers.size() - 1];
        const int64_t cells = tmxLayerCells(layer->m_layerSize);
        // Tiles beyond the grid are ignored, as are those of a layer without one. If fewer arrive
        // than there are cells, the rest keep the zeros from calloc.
        if (layer->m_tiles == nullptr || m_xmlTileIndex < 0 || m_xmlTileIndex >= cells) {
            return;
        }
        const std::string text = tmxText(attributes, "gid");
        // Parsed wider than int because gids use all 32 bits: 2147483649 is already past int's
        // range.
        const auto gid = static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 10));
        layer->m_tiles[m_xmlTileIndex++] = gid;
        return;
    }
    if (m_tilesets.empty()) {
        return;
    }
    // Local ids count from the tileset's first gid: id 4 in a tileset starting at 101 is gid 105.
    m_parentGID =
        m_tilesets[m_tilesets.size() - 1]->m_firstGid + static_cast<uint32_t>(tmxAttribute(attributes, "id").asInt());
    // Starts with an empty dictionary, replacing one already stored for this gid; startProperty
    // fills it through m_parentGID.
    m_tileProperties[static_cast<int>(m_parentGID)] = Value(ValueMap());
    m_parentElement = TMXPropertyTile;
}

// The new layer goes to the end of the list, where startData, startTile and startProperty look for
// it. A missing visible attribute means shown; an opacity of 0.5 becomes 127.
void TMXMapInfo::startLayer(const ValueMap& attributes) {
    auto* layer = new TMXLayerInfo();
    layer->m_name = tmxText(attributes, "name");
    layer->m_layerSize =
        Size(tmxAttribute(attributes, "width").asFloat(), tmxAttribute(attributes, "height").asFloat());
    layer->m_visible = attributes.count("visible") == 0 || tmxFlag(tmxText(attributes, "visible"));
    if (attributes.count("opacity") != 0) {
        // truncated, then kept to 8 bits
        layer->m_opacity =
            static_cast<unsigned char>(tmxClampToInt(255.0 * tmxAttribute(attributes, "opacity").asFloat()));
    } else {
        layer->m_opacity = 255;
    }
    layer->m_offset = Vec2(tmxAttribute(attributes, "x").asFloat(), tmxAttribute(attributes, "y").asFloat());
    m_layers.pushBack(layer);
    layer->release();
    m_parentElement = TMXPropertyLayer;
}

void TMXMapInfo::startObjectGroup(const ValueMap& attributes) {
    auto* group = new TMXObjectGroup();
    group->setGroupName(tmxText(attributes, "name"));
    // The group's x and y are in tiles; multiplied by the map's tile size they become the pixel
    // offset that startObject and startPoints add.
    group->setPositionOffset(Vec2(tmxAttribute(attributes, "x").asFloat() * m_tileSize.width,
                                  tmxAttribute(attributes, "y").asFloat() * m_tileSize.height));
    m_objectGroups.pushBack(group);
    group->release();
    m_parentElement = TMXPropertyObjectGroup;
}

void TMXMapInfo::startImage(const ValueMap& attributes) {
    if (m_tilesets.empty()) {
        return;
    }
    // Stays empty when the path would leave the map's folder tree.
    m_tilesets[m_tilesets.size() - 1]->m_sourceImage = pathBesideMap(tmxText(attributes, "source"));
}

void TMXMapInfo::startData(const ValueMap& attributes) {
    if (m_layers.empty()) {
        return;
    }
    TMXLayerInfo* layer = m_layers[m_layers.size() - 1];
    const std::string encoding = tmxText(attributes, "encoding");
    const std::string compression = tmxText(attributes, "compression");
    m_storingCharacters = false;
    m_currentString.clear();
    // No encoding means the gids follow as tile elements, so a zeroed grid must exist before the
    // first one; startTile fills it from index 0. A size without valid cells gives the layer a
    // null grid.
    if (encoding.empty()) {
        m_layerAttribs = TMXLayerAttribNone;
        m_xmlTileIndex = 0;
        const int64_t cells = tmxLayerCells(layer->m_layerSize);
        layer->adoptTiles(cells > 0 ? static_cast<uint32_t*>(std::calloc(static_cast<size_t>(cells), 4)) : nullptr);
    } else if (encoding == "base64") {
        m_layerAttribs = TMXLayerAttribBase64;
        m_storingCharacters = true;
        if (compression == "gzip") {
            m_layerAttribs |= TMXLayerAttribGzip;
        } else if (compression == "zlib") {
            m_layerAttribs |= TMXLayerAttribZlib;
        }
    } else {
        log("TMXMapInfo: layer %s uses the encoding %s, which is not read; it gets no tiles", layer->m_name.c_str(),
            encoding.c_str());
        // With no bit set, endData does nothing for this element, and textHandler discards its
        // text.
        m_layerAttribs = 0;
    }
}

void TMXMapInfo::startObject(const ValueMap& attributes) {
    if (m_objectGroups.empty()) {
        return;
    }
    TMXObjectGroup* group = m_objectGroups[m_objectGroups.size() - 1];
    const Vec2& offset = group->getPositionOffset();
    const float scale = Director::getInstance()->getContentScaleFactor();

    ValueMap object;
    object["name"] = tmxTextOrNull(attributes, "name");
    object["type"] = tmxTextOrNull(attributes, "type");
    object["gid"] = tmxTextOrNull(attributes, "gid");
    const int x = tmxAttribute(attributes, "x").asInt();
    const int y = tmxAttribute(attributes, "y").asInt();
    const int width = tmxAttribute(attributes, "width").asInt();
    const int height = tmxAttribute(attributes, "height").asInt();
    const float left = static_cast<float>(x) + offset.x;
    // Flips the y axis: the file measures down from the top, the record holds the lower edge
    // measured up from the bottom. A map of 10 rows of 32 is 320 high, so an object at y 64 with
    // height 32 and no offset gets 320 - 64 - 32 = 224, or 112 at a scale of 2.
    const float bottom =
        m_mapSize.height * m_tileSize.height - static_cast<float>(y) - offset.y - static_cast<float>(height);
    object["x"] = Value(left / scale);
    object["y"] = Value(bottom / scale);
    object["width"] = Value(static_cast<float>(width) / scale);
    object["height"] = Value(static_cast<float>(height) / scale);
    // Must be appended before nested elements arrive, as startProperty and startPoints write into
    // the group's last object.
    group->getObjects().emplace_back(std::move(object));
    m_parentElement = TMXPropertyObject;
}

// The owner is whichever element set m_parentElement last. For maps, layers and groups, emplace
// keeps the first value of a repeated name; for objects and tiles, assignment keeps the last, so
// an object's property can replace an entry such as "type".
void TMXMapInfo::startProperty(const ValueMap& attributes) {
    const std::string name = tmxText(attributes, "name");
    Value value(tmxText(attributes, "value"));
    switch (m_parentElement) {
        case TMXPropertyMap:
            m_properties.emplace(name, std::move(value));
            break;
        case TMXPropertyLayer:
            if (!m_layers.empty()) {
                m_layers[m_layers.size() - 1]->getProperties().emplace(name, std::move(value));
            }
            break;
        case TMXPropertyObjectGroup:
            if (!m_objectGroups.empty()) {
                m_objectGroups[m_objectGroups.size() - 1]->getProperties().emplace(name, std::move(value));
            }
            break;
        case TMXPropertyObject:
            if (!m_objectGroups.empty() && !m_objectGroups[m_objectGroups.size() - 1]->getObjects().empty()) {
                m_objectGroups[m_objectGroups.size() - 1]->getObjects().back().asValueMap()[name] = std::move(value);
            }
            break;
        case TMXPropertyTile: {
            auto found = m_tileProperties.find(static_cast<int>(m_parentGID));
            if (found != m_tileProperties.end()) {
                found->second.asValueMap()[name] = std::move(value);
            }
            break;
        }
        default:
            break;
    }
}

void TMXMapInfo::startPoints(const ValueMap& attributes, const char* key) {
    if (m_objectGroups.empty() || m_objectGroups[m_objectGroups.size() - 1]->getObjects().empty()) {
        return;
    }
    TMXObjectGroup* group = m_objectGroups[m_objectGroups.size() - 1];
    const std::string text = tmxText(attributes, "points");
    if (text.empty()) {
        return;
    }
    // The offsets are held in 64 bits so that adding one to a parsed int cannot overflow before
    // the clamp.
    const int64_t offsetX = tmxClampToInt(group->getPositionOffset().x);
    const int64_t offsetY = tmxClampToInt(group->getPositionOffset().y);
    auto coordinate = [](const std::string& part, int64_t offset) {
        return Value(tmxClampToInt(static_cast<double>(Value(part).asInt() + offset)));
    };
    ValueVector points;
    points.reserve(10);
    size_t start = 0;
    // Splits at single blanks, then at the comma: "0,0 10,20" with offset (5, 7) gives (5, 7) and
    // (15, 27). The y axis is not flipped here. The test is <= so that the last pair, which has no
    // blank after it, ends the loop through start = size + 1.
    while (start <= text.size()) {
        size_t blank = text.find(' ', start);
        if (blank == std::string::npos) {
            blank = text.size();
        }
        const std::string pair = text.substr(start, blank - start);
        ValueMap point;
        const size_t comma = pair.find(',');
        const std::string first = pair.substr(0, comma);
        if (!first.empty()) {
            point["x"] = coordinate(first, offsetX);
        }
        // A pair without a second number gets no "y" entry.
        if (comma != std::string::npos && comma + 1 < pair.size()) {
            point["y"] = coordinate(pair.substr(comma + 1), offsetY);
        }
        points.emplace_back(std::move(point));
        start = blank + 1;
    }
    group->getObjects().back().asValueMap()[key] = Value(points);
}

void TMXMapInfo::endElement(void*, const char* name) {
    const std::string element = name;
    if (element == "data") {
        endData();
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        m_parentElement = TMXPropertyNone;
    } else if (element == "tileset") {
        m_recordFirstGID = true;
    }
}

void TMXMapInfo::endData() {
    // Tiles given as elements are already in the grid, so only the index needs resetting.
    if ((m_layerAttribs & TMXLayerAttribBase64) == 0) {
        if ((m_layerAttribs & TMXLayerAttribNone) != 0) {
            m_xmlTileIndex = 0;
        }
        return;
    }
    m_storingCharacters = false;
    if (m_layers.empty()) {
        return;
    }
    TMXLayerInfo* layer = m_layers[m_layers.size() - 1];
    unsigned char* decoded = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(m_currentString.data()),
                                           static_cast<unsigned int>(m_currentString.size()), &decoded);
    if (decodedLength <= 0) {
        std::free(decoded);
        return;
    }
    const int64_t cells = tmxLayerCells(layer->m_layerSize);
    unsigned char* bytes = decoded;
    ssize_t length = decodedLength;
    // A refused grid size skips inflating altogether. Otherwise the expected byte count is the
    // size hint, at most 4096 * 4096 * 4 = 67108864.
    if (cells > 0 && (m_layerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) != 0) {
        bytes = nullptr;
        length = ZipUtils::inflateMemoryWithHint(decoded, decodedLength, &bytes, static_cast<ssize_t>(cells * 4));
        // From here bytes is the only block still held; without compression it is the decoded
        // block itself. Each path below either frees it or gives it to the layer.
        std::free(decoded);
        if (bytes == nullptr || length <= 0) {
            std::free(bytes);
            return;
        }
    }
    m_currentString.clear();
    // Too little data would make the loop below read past the block. Surplus bytes are ignored.
    if (cells == 0 || length < cells * 4) {
        std::free(bytes);
        layer->adoptTiles(nullptr);
        return;
    }
    for (int64_t i = 0; i < cells; ++i) {
        // Gids are stored low byte first, so building them by shifts works on a host of either
        // byte order: bytes 44, 1, 0, 0 give 44 + 256 = 300. Each result fits exactly over its
        // source, so the block is converted in place.
        const unsigned char* word = bytes + i * 4;
        const uint32_t gid = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                             static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24;
        std::memcpy(bytes + i * 4, &gid, 4);
    }
    // Hands the block over without a copy; the layer record later releases it with free.
    layer->adoptTiles(reinterpret_cast<uint32_t*>(bytes));
}

// A SAX reader may deliver one text in several pieces, so they are appended; s is read by length,
// not up to a terminator.
void TMXMapInfo::textHandler(void*, const char* s, int len) {
    if (m_storingCharacters && s != nullptr && len > 0) {
        m_currentString.append(s, static_cast<size_t>(len));
    }
}

}  // namespace lumo2d
