#pragma once
// Reads a TMX tile map into plain records: orientation and sizes, tilesets (external .tsx files
// included, at most kMaxExternalDepth deep), tile layers with their decoded gids, object groups
// with one dictionary per object, and properties. It is the delegate of the XML reader; a map file
// that is not well formed is not read (logged; create gives null), while an XML error in a tileset
// file leaves the records with what came before it. Layer grids that are too large, or whose data
// decode to fewer than width x height gids, are not kept; a layer in an encoding other than XML
// and base64 is logged and gets no tiles. Paths a file names are resolved against the map file and
// may not leave its folder tree, wherever the map lies.

#include "engine/2d/TMXLayerInfo.h"
#include "engine/2d/TMXObjectGroup.h"
#include "engine/2d/TMXTilesetInfo.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/platform/SAXParser.h"

#include <cstdint>
#include <string>

namespace lumo2d {

enum {
    TMXLayerAttribNone = 1 << 0,  // tiles given as XML elements
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

enum {
    TMXPropertyNone,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

enum {
    TMXOrientationOrtho = 0,
    TMXOrientationHex = 1,
    TMXOrientationIso = 2,
};

class TMXMapInfo : public Ref, public SAXDelegator {
public:
    static constexpr int kMaxExternalDepth = 8;
    static constexpr int64_t kMaxLayerCells = 4096 * 4096;

    // A parsed map (autoreleased), or null when the file cannot be read or is not well formed.
    static TMXMapInfo* create(const std::string& tmxFile);

    TMXMapInfo() = default;
    ~TMXMapInfo() override = default;

    bool initWithTMXFile(const std::string& tmxFile);
    bool parseXMLFile(const std::string& xmlFilename);

    void startElement(void* ctx, const char* name, const char** atts) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* s, int len) override;
    void errorHandler(void* ctx, const char* message, int line) override;

    int getOrientation() const { return m_orientation; }
    const Size& getMapSize() const { return m_mapSize; }
    const Size& getTileSize() const { return m_tileSize; }
    Vector<TMXLayerInfo*>& getLayers() { return m_layers; }
    Vector<TMXTilesetInfo*>& getTilesets() { return m_tilesets; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return m_objectGroups; }
    ValueMap& getProperties() { return m_properties; }
    ValueMapIntKey& getTileProperties() { return m_tileProperties; }
    const std::string& getTMXFileName() const { return m_TMXFileName; }

protected:
    void internalInit(const std::string& tmxFileName, const std::string& resourcePath);

private:
    void startMap(const ValueMap& attributes);
    void startTileset(const ValueMap& attributes);
    void startTile(const ValueMap& attributes);
    void startLayer(const ValueMap& attributes);
    void startObjectGroup(const ValueMap& attributes);
    void startImage(const ValueMap& attributes);
    void startData(const ValueMap& attributes);
    void startObject(const ValueMap& attributes);
    void startProperty(const ValueMap& attributes);
    void startPoints(const ValueMap& attributes, const char* key);
    void endData();
    // The source resolved against the map file; empty when it would leave the map's folder tree.
    std::string pathBesideMap(const std::string& source) const;

    int m_orientation = TMXOrientationOrtho;
    Size m_mapSize;
    Size m_tileSize;
    Vector<TMXLayerInfo*> m_layers;
    Vector<TMXTilesetInfo*> m_tilesets;
    Vector<TMXObjectGroup*> m_objectGroups;
    int m_parentElement = TMXPropertyNone;
    uint32_t m_parentGID = 0;
    int m_layerAttribs = 0;
    bool m_storingCharacters = false;
    ValueMap m_properties;
    int m_xmlTileIndex = 0;
    std::string m_TMXFileName;
    std::string m_resources;
    std::string m_currentString;
    ValueMapIntKey m_tileProperties;
    int m_currentFirstGID = -1;
    bool m_recordFirstGID = true;
    int m_externalDepth = 0;   // external tileset files being read
    bool m_malformed = false;  // the map file itself had an XML error
};

}  // namespace lumo2d
