#include <QApplication>

#include "KMR4150_UtilityApp.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  kmr4150::CKMR4150_UtilityApp utility;
  utility.InitInstance();
  return 0;
}
