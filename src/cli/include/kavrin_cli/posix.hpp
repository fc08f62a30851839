#pragma once
// What every part of the command line needs of the system: owned descriptors and the test that
// a path can reach the system whole.

#include "kavrin_process/fd.hpp"
