#include <QApplication>
#include <QStyle>

#include "ProgramResources.h"

namespace kmr4150 {

QIcon ProgramIcon() { return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon); }

}  // namespace kmr4150
