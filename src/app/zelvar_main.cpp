// TEMPORARY placeholder, replaced by the window's main.
#include <QApplication>
int main(int argc, char** argv) { QApplication app(argc, argv); return 0; }
