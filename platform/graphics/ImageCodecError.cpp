/*
 * Builds a decoder's error, putting its code and description under the image codec domain.
 */
#include "platform/graphics/ImageCodecError.h"

namespace plat {

void setImageCodecError(Error* error, ImageCodecErrorCode code, const std::string& description) {
    if (error) {
        *error = Error{kImageCodecErrorDomain, long(code), description, Value()};
    }
}

}  // namespace plat
