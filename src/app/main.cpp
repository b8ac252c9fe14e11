// Grafivo: the one application object runs the main dialog until it closes.
#include "app/GrapherApp.h"

int main(int argc, char** argv)
{
    CGrapherApp app;
    return app.Run(argc, argv);
}
