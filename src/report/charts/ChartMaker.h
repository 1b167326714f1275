#pragma once

#include "report/ChartDrawing.h"

#include <memory>

class QGuiApplication;

namespace qm::report {

// A chart (bars, a line or a pie over categories) drawn once into a vector
// drawing that every output replays at its own resolution. Needs a
// QApplication (the chart classes are graphics widgets); without one the
// item is left empty and draws nothing.
PagePrimitive MakeChart(const ChartRequest& request);

// Makes MakeChart the drawer of every chart object the report core fills.
void InstallChartDrawing();

// The application object for a program without windows that prints chart
// templates: Qt Charts draws only under a QApplication.
std::unique_ptr<QGuiApplication> MakeChartApplication(int& argc, char** argv);

} // namespace qm::report
