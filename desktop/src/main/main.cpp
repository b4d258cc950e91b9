/*
 * Program entry: passes the arguments to fenmor::run and returns its exit status.
 */
#include "shell.h"

int main(int argc, char** argv) {
    return fenmor::run(argc, argv);
}
