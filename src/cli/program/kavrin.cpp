// The kavrin program.
#include "kavrin_cli/main.hpp"
#include "kavrin_cli/out.hpp"

int main(int argc, char** argv) { kavrin::out::leave(kavrin::main(argc, argv)); }
