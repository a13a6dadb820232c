#pragma once
// Saves a page with its pictures for use without a network: the pictures go into the folder
// "<page path without extension>_files", each under the last component of its address, and every
// link to a picture's folder is rewritten to "./<that folder's name>". Pictures are fetched only
// over http and https (at most 8 MiB each); one that cannot be fetched, or whose name could leave
// the folder, is left out and its links are rewritten all the same. Blocks the calling thread.

#include <string>
#include <vector>

class ZKLumoraSupportListHtmlDownloader {
public:
    static constexpr unsigned long long kMaxPictureLength = 8ull << 20;

    static void writeHtmlData(std::string htmlData, const std::vector<std::string>& withImageURLs,
                              const std::string& toDirectory);
};
