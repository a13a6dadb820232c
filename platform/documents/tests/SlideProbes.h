#pragma once
// The presentation analyzer's two slide probes, sent unchanged: the width and the height of the
// first element whose offset, client and scroll heights agree.

namespace slideprobes {

inline const char* const kWidthProbe =
    "function x(){var rtn='';for (var i=1;i<document.all.length;i++){var a=document.all[i];if "
    "(((a.clientWidth>0)&&(a.clientHeight>0))&&(a.scrollHeight.toString()==a.offsetHeight.toString())&&(a."
    "offsetHeight.toString()==a.clientHeight.toString())){return ''+a.offsetWidth; }}return rtn;};x();";
inline const char* const kHeightProbe =
    "function x(){var rtn='';for (var i=1;i<document.all.length;i++){var a=document.all[i];if "
    "(((a.clientWidth>0)&&(a.clientHeight>0))&&(a.scrollHeight.toString()==a.offsetHeight.toString())&&(a."
    "offsetHeight.toString()==a.clientHeight.toString())){return ''+a.offsetHeight; }}return rtn;};x();";

}  // namespace slideprobes
