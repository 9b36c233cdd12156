/*
 * Implements 4x4 matrix arithmetic in two layers: rigid transforms, whose inverse is read straight
 * off the elements, and general matrices, whose inverse goes through an LU decomposition. Both use
 * the same sixteen doubles, so a general matrix can be passed as a rigid one without losing
 * elements. The builders start from the identity and overwrite only what they need. For the
 * general inverse, decompose() factors a scratch copy and records its row exchanges, and
 * substitute() then solves one unit column at a time from that pair. The rigid inverse does not
 * test its input; the general one returns false when the factorisation fails.
 */
#include <zt/math/Matrix.h>

#include <zt/base/ErrorService.h>

#include <cmath>
#include <utility>

namespace {

// Index errors of the element accessors.
const char* const MATRIX_ID_ERROR = "ID Error";

// Returns true for an index inside 0..3.
bool validIndex(unsigned index) {
    // The parameter is unsigned, so a negative int turns into a huge value and one comparison
    // rejects both ends.
    return index < 4;
}

void setIdentity(double (&m)[4][4]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r][c] = (r == c) ? 1.0 : 0.0;
    }
}

// out must not share storage with a or b: elements are written while the inputs are still being
// read.
void multiply(const double (&a)[4][4], const double (&b)[4][4], double (&out)[4][4]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r][c] =
                a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
        }
    }
}

void printRows(const double (&m)[4][4]) {
    for (int r = 0; r < 4; ++r) {
        reportFormatted("\t| %10.6f %10.6f %10.6f %10.6f |", m[r][0], m[r][1], m[r][2], m[r][3]);
    }
}

// Crout LU decomposition with implicit row scaling and partial pivoting, in place on a. The
// permutation goes to index. False when a row is (nearly) zero or a pivot vanishes.
bool decompose(double (&a)[4][4], int (&index)[4]) {
    // Weighing each row by the inverse of its largest element stops a row from winning the pivot
    // choice merely because it was multiplied by a big factor. Rows (1, 2, 0, 0) and (1000, 2000,
    // 0, 0) get the same merit in column 0: 1 · 1/2 and 1000 · 1/2000.
    double rowScale[4];
    for (int i = 0; i < 4; ++i) {
        double largest = 0.0;
        for (int j = 0; j < 4; ++j)
            largest = std::fmax(largest, std::fabs(a[i][j]));
        // The limit is absolute, so a row whose largest element is 1e-13 counts as zero. The test
        // also protects the reciprocal below.
        if (largest < MATRIX_TOLERANCE) return false;
        rowScale[i] = 1.0 / largest;
    }
    for (int j = 0; j < 4; ++j) {
        // Above the diagonal the elements become U. Each needs the finished ones above it in the
        // same column, so i must rise.
        for (int i = 0; i < j; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        double best = 0.0;
        int pivotRow = j;
        // The candidates are reduced before any division, because the pivot is chosen from the
        // reduced values.
        for (int i = j; i < 4; ++i) {
            double sum = a[i][j];
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            // ">=" lets the later row win a tie.
            const double merit = rowScale[i] * std::fabs(sum);
            if (merit >= best) {
                best = merit;
                pivotRow = i;
            }
        }
        if (pivotRow != j) {
            for (int k = 0; k < 4; ++k)
                std::swap(a[pivotRow][k], a[j][k]);
            // Row j is settled as the pivot row and its scale is not read again, so half a swap is
            // enough.
            rowScale[pivotRow] = rowScale[j];
        }
        // Records the exchange made at step j, not a final row order; substitute() has to replay
        // the exchanges in the same sequence.
        index[j] = pivotRow;
        // A vanishing pivot is nudged so the division stays finite; the diagonal test below
        // still rejects the matrix.
        if (std::fabs(a[j][j]) < MATRIX_TOLERANCE) a[j][j] = 1e-16;
        for (int i = j + 1; i < 4; ++i)
            a[i][j] /= a[j][j];
    }
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a[i][i]) < MATRIX_TOLERANCE) return false;
    }
    return true;
}

// Solves L·U·x = b in place on b, with the permutation recorded by decompose().
void substitute(const double (&lu)[4][4], const int (&index)[4], double (&b)[4]) {
    // Replays exchange i on b while solving with L. Nothing is divided, since the diagonal of L is
    // 1 and is not stored.
    for (int i = 0; i < 4; ++i) {
        const int p = index[i];
        double sum = b[p];
        b[p] = b[i];
        for (int j = 0; j < i; ++j)
            sum -= lu[i][j] * b[j];
        b[i] = sum;
    }
    // Solves with U from the last unknown upwards. The division relies on decompose() having
    // returned true, which rules out tiny diagonal elements.
    for (int i = 3; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < 4; ++j)
            sum -= lu[i][j] * b[j];
        b[i] = sum / lu[i][i];
    }
}

} // namespace

// ---- zt_OrthoMatrix ----------------------------------------------------------

zt_OrthoMatrix::zt_OrthoMatrix() {
    setIdentity(m);
}

void zt_OrthoMatrix::init() {
    setIdentity(m);
}

bool zt_OrthoMatrix::set(unsigned row, unsigned col, double value) {
    if (!validIndex(row) || !validIndex(col))
        return reportError("zt_OrthoMatrix", "set", 1, MATRIX_ID_ERROR);
    m[row][col] = value;
    return true;
}

bool zt_OrthoMatrix::setRow(unsigned row, const zt_Vector& v) {
    if (!validIndex(row)) return reportError("zt_OrthoMatrix", "setRow", 1, MATRIX_ID_ERROR);
    m[row][0] = v.x;
    m[row][1] = v.y;
    m[row][2] = v.z;
    return true;
}

bool zt_OrthoMatrix::setRow(unsigned row, const zt_HVector& v) {
    if (!validIndex(row)) return reportError("zt_OrthoMatrix", "setRow", 2, MATRIX_ID_ERROR);
    m[row][0] = v.x;
    m[row][1] = v.y;
    m[row][2] = v.z;
    m[row][3] = v.w;
    return true;
}

// With col 3 this replaces the translation and leaves the corner element alone. Codes 1 and 2 tell
// the two overloads apart in the reports.
bool zt_OrthoMatrix::setCol(unsigned col, const zt_Vector& v) {
    if (!validIndex(col)) return reportError("zt_OrthoMatrix", "setCol", 1, MATRIX_ID_ERROR);
    m[0][col] = v.x;
    m[1][col] = v.y;
    m[2][col] = v.z;
    return true;
}

bool zt_OrthoMatrix::setCol(unsigned col, const zt_HVector& v) {
    if (!validIndex(col)) return reportError("zt_OrthoMatrix", "setCol", 2, MATRIX_ID_ERROR);
    m[0][col] = v.x;
    m[1][col] = v.y;
    m[2][col] = v.z;
    m[3][col] = v.w;
    return true;
}

// The getters' reports carry the class text "zt_OrthMatrix"; that text is part of the interface.
zt_HVector zt_OrthoMatrix::getRow(unsigned row) const {
    if (!validIndex(row)) {
        reportError("zt_OrthMatrix", "getRow", 1, MATRIX_ID_ERROR);
        // This fallback equals the bottom row of a rigid transform, so a caller cannot recognise
        // the failure from the value alone.
        return zt_HVector();
    }
    return zt_HVector(m[row][0], m[row][1], m[row][2], m[row][3]);
}

zt_HVector zt_OrthoMatrix::getCol(unsigned col) const {
    if (!validIndex(col)) {
        reportError("zt_OrthMatrix", "getCol", 1, MATRIX_ID_ERROR);
        return zt_HVector();
    }
    return zt_HVector(m[0][col], m[1][col], m[2][col], m[3][col]);
}

void zt_OrthoMatrix::makeRot(double t, int axis) {
    setIdentity(m);
    const double c = std::cos(t);
    const double s = std::sin(t);
    // The identity set above supplies the untouched row and column, and is the whole result for an
    // unknown axis. For t = π/2, X carries +y to +z, Y carries +x to -z and Z carries +x to +y.
    switch (axis) {
    case AXIS_X:
        m[1][1] = c;
        m[1][2] = -s;
        m[2][1] = s;
        m[2][2] = c;
        break;
    case AXIS_Y:
        m[0][0] = c;
        m[0][2] = s;
        m[2][0] = -s;
        m[2][2] = c;
        break;
    case AXIS_Z:
        m[0][0] = c;
        m[0][1] = -s;
        m[1][0] = s;
        m[1][1] = c;
        break;
    default:
        break;
    }
}

void zt_OrthoMatrix::makeTrans(double x, double y, double z) {
    setIdentity(m);
    m[0][3] = x;
    m[1][3] = y;
    m[2][3] = z;
}

void zt_OrthoMatrix::makeTrans(const zt_Vector& v) {
    makeTrans(v.x, v.y, v.z);
}

void zt_OrthoMatrix::makeEuler(double h, double p, double b) {
    // Ry(-h) · Rx(p) · Rz(-b) multiplied out.
    const double ch = std::cos(h), sh = std::sin(h);
    const double cp = std::cos(p), sp = std::sin(p);
    const double cb = std::cos(b), sb = std::sin(b);
    // The direction -z lands on the negated third column, (sh · cp, sp, -ch · cp).
    // zt_MatrixAdmin::VectorToHeadPitch reads head and pitch back from that form, so the signs in
    // both places must agree.
    setIdentity(m);
    m[0][0] = ch * cb + sh * sp * sb;
    m[0][1] = ch * sb - sh * sp * cb;
    m[0][2] = -sh * cp;
    m[1][0] = -cp * sb;
    m[1][1] = cp * cb;
    m[1][2] = -sp;
    m[2][0] = sh * cb - ch * sp * sb;
    m[2][1] = sh * sb + ch * sp * cb;
    m[2][2] = ch * cp;
}

void zt_OrthoMatrix::makeEuler(const zt_Angle& angle) {
    makeEuler(angle.h, angle.p, angle.b);
}

void zt_OrthoMatrix::inverse() {
    // The old translation is saved because the loop overwrites it while still needing all three
    // values. The loop reads column i of the rotation as row i of its transpose, so it must run
    // before the swaps. A quarter turn about z with translation (1, 2, 0) gets the new translation
    // (-2, 1, 0).
    const double t0 = m[0][3], t1 = m[1][3], t2 = m[2][3];
    for (int i = 0; i < 3; ++i)
        m[i][3] = -(t0 * m[0][i] + t1 * m[1][i] + t2 * m[2][i]);
    std::swap(m[0][1], m[1][0]);
    std::swap(m[0][2], m[2][0]);
    std::swap(m[1][2], m[2][1]);
}

// Not virtual: a zt_GeneralMatrix reached through a base reference gets this rigid inverse, not
// its own LU one.
zt_OrthoMatrix zt_OrthoMatrix::getInverse() const {
    zt_OrthoMatrix result(*this);
    result.inverse();
    return result;
}

void zt_OrthoMatrix::transpose() {
    for (int r = 0; r < 4; ++r) {
        // Starting right of the diagonal swaps each pair once; a full scan would swap it back.
        for (int c = r + 1; c < 4; ++c)
            std::swap(m[r][c], m[c][r]);
    }
}

zt_OrthoMatrix& zt_OrthoMatrix::operator*=(const zt_OrthoMatrix& b) {
    // The scratch array also makes m *= m work, where both operands are the same storage.
    double product[4][4];
    multiply(m, b.m, product);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r][c] = product[r][c];
    }
    return *this;
}

void zt_OrthoMatrix::Print() const {
    reportMessage("Matrix = ");
    printRows(m);
}

void zt_OrthoMatrix::Print(const char* tag) const {
    reportFormatted("Matrix[%s] = ", tag ? tag : "");
    printRows(m);
}

zt_OrthoMatrix operator*(const zt_OrthoMatrix& a, const zt_OrthoMatrix& b) {
    zt_OrthoMatrix result(a);
    result *= b;
    return result;
}

zt_HVector operator*(const zt_OrthoMatrix& a, const zt_HVector& v) {
    double out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = a.m[r][0] * v.x + a.m[r][1] * v.y + a.m[r][2] * v.z + a.m[r][3] * v.w;
    }
    return zt_HVector(out[0], out[1], out[2], out[3]);
}

zt_HVector& operator*=(zt_HVector& v, const zt_OrthoMatrix& a) {
    v = a * v;
    return v;
}

zt_Vector& operator*=(zt_Vector& v, const zt_OrthoMatrix& a) {
    // w = 1 lets the translation act, and the resulting w is dropped without a division.
    // Directions need the zt_HVector form with w = 0.
    const zt_HVector moved = a * zt_HVector(v, 1.0);
    v.x = moved.x;
    v.y = moved.y;
    v.z = moved.z;
    return v;
}

bool operator==(const zt_OrthoMatrix& a, const zt_OrthoMatrix& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The negated less-than makes a NaN element compare unequal, even against itself.
            if (!(std::fabs(a.m[r][c] - b.m[r][c]) < MATRIX_TOLERANCE)) return false;
        }
    }
    return true;
}

// ---- zt_GeneralMatrix --------------------------------------------------------

void zt_GeneralMatrix::makeScale(double x, double y, double z) {
    init();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
}

void zt_GeneralMatrix::makeScale(const zt_Vector& v) {
    makeScale(v.x, v.y, v.z);
}

// The bottom row is added too, so the sum of two affine matrices has 2 in m[3][3].
zt_GeneralMatrix& zt_GeneralMatrix::operator+=(const zt_OrthoMatrix& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r][c] += b.m[r][c];
    }
    return *this;
}

zt_GeneralMatrix& zt_GeneralMatrix::operator-=(const zt_OrthoMatrix& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            m[r][c] -= b.m[r][c];
    }
    return *this;
}

zt_GeneralMatrix& zt_GeneralMatrix::operator*=(const zt_OrthoMatrix& b) {
    zt_OrthoMatrix::operator*=(b);
    return *this;
}

bool zt_GeneralMatrix::inverse() {
    // Factoring destroys its input, so it runs on a copy and m stays intact if it fails.
    double lu[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            lu[r][c] = m[r][c];
    }
    int index[4];
    if (!decompose(lu, index)) return false;
    for (int i = 0; i < 4; ++i) {
        // Solving M · x = unit vector i yields column i of the inverse. m can be overwritten as
        // the loop goes, because only lu is read from here on.
        double column[4] = {0.0, 0.0, 0.0, 0.0};
        column[i] = 1.0;
        substitute(lu, index, column);
        for (int r = 0; r < 4; ++r)
            m[r][i] = column[r];
    }
    return true;
}

zt_GeneralMatrix zt_GeneralMatrix::getInverse() const {
    zt_GeneralMatrix result(*this);
    result.inverse();
    return result;
}

bool zt_GeneralMatrix::isSingular() const {
    double lu[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            lu[r][c] = m[r][c];
    }
    int index[4];
    return !decompose(lu, index);
}

zt_GeneralMatrix operator*(const zt_GeneralMatrix& a, const zt_GeneralMatrix& b) {
    zt_GeneralMatrix result(a);
    result *= b;
    return result;
}

// Without the two mixed forms such a product would be ambiguous, as each pure form matches one
// operand better.
zt_GeneralMatrix operator*(const zt_OrthoMatrix& a, const zt_GeneralMatrix& b) {
    zt_GeneralMatrix result(a);
    result *= b;
    return result;
}

zt_GeneralMatrix operator*(const zt_GeneralMatrix& a, const zt_OrthoMatrix& b) {
    zt_GeneralMatrix result(a);
    result *= b;
    return result;
}

zt_GeneralMatrix operator+(const zt_GeneralMatrix& a, const zt_GeneralMatrix& b) {
    zt_GeneralMatrix result(a);
    result += b;
    return result;
}

zt_GeneralMatrix operator-(const zt_GeneralMatrix& a, const zt_GeneralMatrix& b) {
    zt_GeneralMatrix result(a);
    result -= b;
    return result;
}
