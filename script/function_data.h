// The program's own data that functions above the interpreter work on (the directory browser's
// listing in NewLark). The interpreter only carries it; the layer that defines such data finds
// its own type again.
#pragma once

namespace script {

struct FunctionData {
    virtual ~FunctionData() = default;
};

} // namespace script
