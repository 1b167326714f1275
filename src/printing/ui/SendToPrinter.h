#pragma once

#include "printing/CupsPrintJob.h"

#include <functional>

class QWidget;

namespace qm {

class Prompter;

// Sends a job the way every window prints: `fill` adds the pages, the
// operator is asked when the printer does not list the paper, the job is
// followed while the window's events keep running, and a job that did not
// print is said over `parent` with the printing system's reason. A job the
// operator held back at the question comes back NotSent with no message.
PrintOutcome SendToPrinter(CupsPrintJob& job, Prompter& prompter, QWidget* parent,
                           const std::function<bool(CupsPrintJob& job, QString* error)>& fill);

} // namespace qm
