// The version this build of Kestrin carries.
//
// The number is set once, by project() in the top-level CMakeLists.txt; the build adds
// what `git describe` says when the sources are not the release's tag ("1.0.0 (git
// v1.0.0-3-g1a2b3c4)"), or that they did not come from git. Documents name it as their
// producer; the Windows program's version resource and the backend module read the same
// header, KestrinVersion.h, which the build writes.
#pragma once

// "1.0.0", or "1.0.0 (git ...)" for a build of any other checkout.
const char* KestrinVersion();

