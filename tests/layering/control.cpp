// The highest library layer sees everything below it.
#include "app/program.h"
#include "console/screen.h"
#include "form/keys.h"
#include "radio/catalogue.h"

int main() { return 0; }
