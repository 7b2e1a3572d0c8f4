#pragma once

// Thrown by QuillonCLI::emitError() to end a run of QuillonCLI::main() with
// the given exit code.
struct QuillonCLIExit
{
    int code = 0;
};
