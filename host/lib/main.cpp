/*
 * Passes the command line to run_app and exits with its result.
 */
#include "app.hpp"

int main(int argc, char **argv) { return quillfern::run_app(argc, argv); }
