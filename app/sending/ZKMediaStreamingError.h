#pragma once
// The error domain of media that a receiver streams or plays: 5, the receiver cannot play the
// file; 6, the receiver aborted the streaming.

#include <string>

inline const std::string kZKMediaStreamingErrorDomain = "com.zorkon.mediastreaming.errordoamin";
