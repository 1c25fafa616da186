#include "app/norvane_app.h"

int main(int argc, char** argv) {
    norvane::CNorvaneApp app(argc, argv);
    return app.InitInstance();
}
