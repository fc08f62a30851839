/*
 * Hands the command line to run_desktop_app and returns its exit status.
 */
#include "kavrin_desktop/app.hpp"

int main(int argc, char** argv) { return kavrin_desktop::run_desktop_app(argc, argv); }
