/*
 * Finds, measures, photographs and drives X windows from outside by running command-line tools
 * through run and reading back their text or files. Windows are found by listing the root's
 * children; the id found there is what the area, focus and screenshot steps take. Waiting is done
 * by polling with short sleeps against a steady-clock deadline, and failure shows as an empty
 * name, area or screenshot rather than an exception.
 */
#include "GameProcess.h"

#include <png.h>

#include <cstdlib>
#include <sstream>
#include <thread>

namespace zt_game_test {

namespace {

using Clock = std::chrono::steady_clock;

// The value after "label:" in xwininfo's output, or -1.
int infoValue(const std::string& info, const std::string& label) {
    // The search respects case and takes the first match, so "Width:" passes over xwininfo's
    // "Border width:" line. atoi skips the blanks after the label and stops at the first character
    // that is no digit.
    const std::size_t at = info.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(info.c_str() + at + label.size());
}

bool readPng(const std::string& path, Screenshot& shot) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must be set between the two libpng calls: it makes the second one convert any PNG to three
    // bytes a pixel, and PNG_IMAGE_SIZE depends on it. A 4 x 2 picture needs 24 bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    shot.width = int(image.width);
    shot.height = int(image.height);
    shot.pixels.resize(std::size_t(shot.width) * shot.height);
    for (std::size_t i = 0; i < shot.pixels.size(); ++i)
        shot.pixels[i] = Rgb{bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
    return true;
}

} // namespace

std::vector<XWindow> topLevelWindows() {
    // xwininfo shows UTF-8 window names as they are, which xdotool's search does not.
    std::istringstream tree(run("xwininfo -root -children 2>/dev/null"));
    std::vector<XWindow> windows;
    std::string line;
    while (std::getline(tree, line)) {
        // A named child reads like 0x1400003 "render test": ("a" "b") 300x200+0+0, which gives the
        // id 0x1400003 and the name render test. Headings and windows without a name lack one of
        // the two marks and are skipped.
        const std::size_t open = line.find(" \"");
        const std::size_t close = line.find("\": (");
        if (open == std::string::npos || close == std::string::npos || close <= open) continue;
        XWindow window;
        std::istringstream(line) >> window.id;
        window.name = line.substr(open + 2, close - open - 2);
        if (windowShown(window.id)) windows.push_back(window);
    }
    return windows;
}

bool windowShown(const std::string& id) {
    return run("xwininfo -id " + id + " 2>/dev/null").find("IsViewable") != std::string::npos;
}

std::string waitForWindow(const std::string& name, double seconds) {
    // The loop tests the time at its end, so the windows are listed at least once even when
    // seconds is 0.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        for (const XWindow& window : topLevelWindows())
            if (window.name == name) return window.id;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < end);
    return "";
}

Area xWindowArea(const std::string& id) {
    const std::string info = run("xwininfo -id " + id + " 2>/dev/null");
    Area area;
    area.left = infoValue(info, "Absolute upper-left X:");
    area.top = infoValue(info, "Absolute upper-left Y:");
    area.width = infoValue(info, "Width:");
    area.height = infoValue(info, "Height:");
    // infoValue's -1 for a missing label ends here too, so a window that has gone gives an empty
    // area. So does one whose corner lies left of or above the screen.
    if (area.left < 0 || area.top < 0 || area.width <= 0 || area.height <= 0) return Area();
    return area;
}

Screenshot grabWindow(const std::string& id, const std::string& path) {
    const Area area = drawingArea(id);
    Screenshot shot;
    if (area.width <= 0) return shot;
    std::ostringstream command;
    // The crop is cut from the root window, so it holds what the screen shows there, including
    // anything lying over the window. An area of 640 x 480 at (100, 50) becomes 640x480+100+50.
    command << "import -window root -crop " << area.width << "x" << area.height << "+" << area.left
            << "+" << area.top << " +repage '" << zt_test::shellPath(path) << "' 2>/dev/null";
    run(command.str());
    if (!readPng(path, shot)) return Screenshot();
    return shot;
}

void focus(const std::string& id) {
    run("xdotool windowfocus --sync " + id + " 2>/dev/null");
}

void holdKey(const std::string& key, double seconds) {
    // One xdotool call does all three steps, so no process start lengthens the hold. Keep seconds
    // well below run's ten-second limit, or xdotool may be ended before it lets the key go.
    run("xdotool keydown " + key + " sleep " + std::to_string(seconds) + " keyup " + key);
}

std::string closeNextAlert(GameProcess& game, const std::string& gameWindow, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto giveUp = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        for (const XWindow& box : topLevelWindows()) {
            // Any other shown top-level window with a name counts as the alert, whichever program
            // owns it.
            if (box.name == gameWindow) continue;
            run("xdotool windowfocus --sync " + box.id + " key Return");
            // This limit comes on top of seconds. The caption is returned even if the box is still
            // shown when it runs out.
            const auto closeBy = Clock::now() + std::chrono::seconds(5);
            while (windowShown(box.id) && Clock::now() < closeBy)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return box.name;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < giveUp && game.running());
    return "";
}

} // namespace zt_game_test
