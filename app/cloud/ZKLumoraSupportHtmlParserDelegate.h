#pragma once
// Told when a page saver's parser has read a page and collected its pictures.

class ZKLumoraSupportListHtmlParser;

class ZKLumoraSupportHtmlParserDelegate {
public:
    virtual ~ZKLumoraSupportHtmlParserDelegate() = default;
    // htmlURL, htmlData and imageURLs of the parser hold the result.
    virtual void saveHtmlFiles(ZKLumoraSupportListHtmlParser& /*parser*/) {}
    virtual bool respondsToSaveHtmlFiles() const { return false; }
};
