/*
 * Default mesh hook that ignores its arguments and reports failure unless a derived shape
 * overrides it.
 */
#include <zt/shape/ParserData.h>

zt_ParserData::~zt_ParserData() = default;

bool zt_ParserData::buildMesh(const std::vector<zt_Vector>*,
                              const std::vector<std::vector<int32_t>>*, const std::vector<int32_t>*,
                              int32_t) {
    return false;
}
