#pragma once
// A decoded movie picture that becomes a premultiplied BGRA image on first use, exactly once: the
// first thread to ask converts it, the others wait for that image. Copies share the picture. A
// default one is an empty image.

#include "platform/graphics/Image.h"

#include <functional>
#include <memory>

struct AVFrame;

namespace plat::media {

class MovieScaler;

class MoviePicture {
public:
    MoviePicture() = default;
    // Takes over the decoded frame (freed once converted or dropped).
    MoviePicture(AVFrame* decoded, std::shared_ptr<MovieScaler> scaler);

    std::shared_ptr<const Image> get() const;
    const Image& operator*() const { return *get(); }
    bool converted() const;
    // Converts ahead of use, giving up between bands of rows once this is the last copy or `going`
    // turns false (asked as MovieScaler::convert asks).
    void convertAhead(const std::function<bool(int row)>& going) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace plat::media
