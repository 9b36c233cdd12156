// Shows an OBJ or glTF file fitted to the view, lit, textured where the file says so. Drag with
// the right mouse button to turn around it, with the middle one to slide, and turn the wheel to
// come closer; Escape or the close box ends it.
//
// usage: example_model_viewer FILE   (.obj, .gltf or .glb)
// A file that cannot be shown is named with the reason on one line, and the program ends with 1.
#include <zt/app/GameWindow.h>
#include <zt/base/ErrorService.h>
#include <zt/meshfile/MeshFile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The model's bounding sphere gets this radius, which the default camera, 100 units away with
// a 40-degree view, sees whole.
constexpr double FITTED_RADIUS = 30.0;

// The first report of the failed read, which names the reason.
std::string failureReason() {
    for (const zt_Report& report : pendingReports())
        if (report.hasOrigin && report.code != MESHFILE_SKIPPED) return report.message;
    return "Unknown Error.";
}

// Centres the model on the origin and scales it to the fitted radius.
void fitToView(const zt_MeshFile& file) {
    zt_Vector low, high;
    if (!file.getBounds(low, high)) return;
    const zt_Vector centre((low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2);
    const zt_Vector size = high - low;
    const double radius = std::sqrt(size.squaredLength()) / 2;
    const double scale = radius > 1e-6 ? FITTED_RADIUS / radius : 1.0;
    zt_Model& root = *file.getRoot();
    root.setScale(scale);
    root.glMoveTo(-centre.x * scale, -centre.y * scale, -centre.z * scale);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: example_model_viewer FILE (.obj, .gltf or .glb)\n");
        return 2;
    }
    // The window makes the program's folder the current one, so the path is made whole first.
    const std::string path = std::filesystem::absolute(argv[1]).u8string();

    // Reports are held back, so that a failure is told in one line and what the file has that
    // the toolkit does not draw in one line each.
    setReportMode(REPORT_STDERR_QUEUED);
    zt_MeshFile file;
    if (!file.read(path)) {
        std::fprintf(stderr, "example_model_viewer: cannot show %s: %s\n", argv[1],
                     failureReason().c_str());
        return 1;
    }
    for (const zt_Report& report : pendingReports())
        std::fprintf(stderr, "example_model_viewer: %s: %s\n", argv[1], report.message.c_str());
    clearReports();
    setReportMode(REPORT_STDERR);

    ztut_GameWindow window;
    window.setSize(800, 600);
    window.setTitle("ZT model viewer");
    window.setBackgroundColor(0.25, 0.28, 0.32);
    fitToView(file);
    file.addToScene(window.getScene());
    if (!window.open()) {
        std::fprintf(stderr, "example_model_viewer: %s\n", window.openFailure().c_str());
        return 1;
    }
    window.setMouseCameraControl(true);
    while (window.update()) {
    }
    return 0;
}
