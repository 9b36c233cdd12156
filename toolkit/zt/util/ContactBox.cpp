#include <zt/util/ContactBox.h>

#include <zt/scene/Model.h>

#include <cmath>

void ztut_ContactBox::setSize(double x, double y, double z) {
    halfSize[0] = x / 2.0;
    halfSize[1] = y / 2.0;
    halfSize[2] = z / 2.0;
}

zt_Vector ztut_ContactBox::getAxis(int i) const {
    if (i < 0 || i > 2) return zt_Vector();
    return axes[i];
}

double ztut_ContactBox::getHalfSize(int i) const {
    if (i < 0 || i > 2) return 0.0;
    return halfSize[i];
}

bool ztut_ContactBox::update() {
    if (!model) return false;
    center = model->getGlobalPosition().getVector();
    // Taken as they come, without normalising: an unturned owner gives x = (-1, 0, 0).
    axes[1] = model->getGlobalUpvec().getVector();
    axes[2] = model->getGlobalVec().getVector();
    axes[0] = cross(axes[1], axes[2]);
    return true;
}

zt_Vector ztut_ContactBox::getNearestOffset(const zt_Vector& point) {
    zt_Vector result;
    if (!update()) return result;
    for (int i = 0; i < 3; ++i) {
        const double h = halfSize[i];
        if (h < ZTUT_CONTACT_CLEARANCE) continue;
        const double t = dot(point - center, axes[i]) / h;
        if (std::fabs(t) > 1.0) {
            const double sign = t > 0.0 ? 1.0 : -1.0;
            result += axes[i] * (sign * (1.0 - std::fabs(t)) * (h + ZTUT_CONTACT_CLEARANCE));
        }
    }
    return result;
}

bool ztut_ContactBox::testSphere(const zt_Vector& centre, double radius, zt_Vector& push) {
    push = getNearestOffset(centre);
    const double d = push.length();
    if (d < radius) {
        // A centre inside the box gives a zero offset, which stays zero.
        push.normalize();
        push *= radius - d + ZTUT_CONTACT_CLEARANCE;
        return true;
    }
    push = zt_Vector();
    return false;
}

bool ztut_ContactBox::testMovingSphere(const zt_Vector& position, double radius,
                                       const zt_Vector& motion, zt_Vector& push) {
    if (!update()) return false;
    const double length = motion.length();
    // A motion without a length cannot be sampled; the sampling below would never end.
    if (!std::isfinite(length)) {
        push = zt_Vector();
        return false;
    }
    if (length < ZTUT_CONTACT_CLEARANCE) return testSphere(position, radius, push);
    const double step = ZTUT_CONTACT_STEP_LENGTH;
    if (length < step) return testSphere(position + motion, radius, push);

    const zt_Vector dir = motion / length;
    zt_Vector sample = position + dir * step;
    double remaining = length - step;
    for (int taken = 1;; ++taken) {
        if (testSphere(sample, radius, push)) {
            // The rest of the motion beyond the touching sample is taken back too.
            push += dir * remaining;
            return true;
        }
        // The cap keeps an absurdly long motion, whose steps may vanish in rounding, finite.
        if (remaining < step || taken >= ZTUT_CONTACT_MAX_SAMPLES) break;
        remaining -= step;
        sample += dir * step;
    }
    return testSphere(sample + dir * remaining, radius, push);
}
