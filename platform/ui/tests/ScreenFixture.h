#pragma once
// Screens in a key window: recording controllers that write their view events to one list as
// "<name> <event>", and a fixture that shows a root and steps the clock.

#include "platform/ui/Create.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/tests/UiFixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Lines = std::vector<std::string>;

class RecordingController : public plat::ui::ViewController {
public:
    RecordingController(std::string name, Lines& lines) : m_name(std::move(name)), m_lines(lines) {}

    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool) override { add("viewWillAppear"); }
    void viewDidAppear(bool) override { add("viewDidAppear"); }
    void viewWillDisappear(bool) override { add("viewWillDisappear"); }
    void viewDidDisappear(bool) override { add("viewDidDisappear"); }

    void add(const std::string& event) { m_lines.push_back(m_name + " " + event); }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    Lines& m_lines;
};

inline std::shared_ptr<RecordingController> recording(const std::string& name, Lines& lines) {
    return plat::ui::create<RecordingController>(name, lines);
}

class ScreenFixture : public UiFixture {
protected:
    // Transitions still running end while the list they write to lives.
    void TearDown() override { clock.advance(1); }

    std::shared_ptr<RecordingController> controller(const std::string& name) { return recording(name, lines); }
    // A key window showing `root`, its appearance done and forgotten.
    void showRoot(const std::shared_ptr<plat::ui::ViewController>& root) {
        window = plat::ui::Window::create(plat::ui::Rect(0, 0, 1024, 768));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        clock.advance(0);
        lines.clear();
    }
    // Counts the runs of a completion and writes them to the list.
    plat::ui::ViewController::Completion done(const std::string& name, int& runs) {
        return [this, name, &runs] {
            ++runs;
            lines.push_back(name + " done");
        };
    }
    // Advances the clock by `seconds` and answers the lines written meanwhile.
    Lines after(double seconds) {
        clock.advance(seconds);
        return std::exchange(lines, {});
    }
    // Time enough for the window to draw its next frame.
    static constexpr double kFrame = 1 / plat::ui::Window::kMaxRendersPerSecond;
    // The colour (0xRRGGBB) at a point of the picture the window drew last.
    uint32_t drawnColour(plat::ui::Point point) const {
        const auto& picture = window->lastRender();
        const double scale = picture.width() / window->bounds().width();
        return picture.pixel(int(point.x * scale), int(point.y * scale)) & 0xFFFFFF;
    }

    Lines lines;
    std::shared_ptr<plat::ui::Window> window;
};
