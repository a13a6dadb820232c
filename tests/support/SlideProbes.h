#pragma once
// The presentation analyzer's two slide probes as a page must receive them: the width and the
// height of the first element whose offset, client and scroll heights agree. And a stand-in deck
// for scripted pages: slides stacked kGap page pixels apart, answering the probes.

#include <map>
#include <string>

namespace slideprobes {

inline const char* const kWidthProbe =
    "function x(){var rtn='';for (var i=1;i<document.all.length;i++){var a=document.all[i];if "
    "(((a.clientWidth>0)&&(a.clientHeight>0))&&(a.scrollHeight.toString()==a.offsetHeight.toString())&&(a."
    "offsetHeight.toString()==a.clientHeight.toString())){return ''+a.offsetWidth; }}return rtn;};x();";
inline const char* const kHeightProbe =
    "function x(){var rtn='';for (var i=1;i<document.all.length;i++){var a=document.all[i];if "
    "(((a.clientWidth>0)&&(a.clientHeight>0))&&(a.scrollHeight.toString()==a.offsetHeight.toString())&&(a."
    "offsetHeight.toString()==a.clientHeight.toString())){return ''+a.offsetHeight; }}return rtn;};x();";

struct Deck {
    static constexpr double kGap = 5;
    int slides = 3;
    double slideWidth = 960;
    double slideHeight = 540;

    double pageHeight() const { return slides * slideHeight + (slides - 1) * kGap; }
    std::map<std::string, std::string> probeAnswers() const {
        return {{kWidthProbe, std::to_string(int(slideWidth))}, {kHeightProbe, std::to_string(int(slideHeight))}};
    }
};

}  // namespace slideprobes
