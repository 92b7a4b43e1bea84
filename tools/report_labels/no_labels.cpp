// The report labels of a build that cannot run tools/report_labels (a cross
// build): none, so the schema and the manual page name no report line.
#include "qbbsconf/document_members.h"

namespace qbbs {

std::span<const ReportLabel> ReportLabels() { return {}; }

}  // namespace qbbs
