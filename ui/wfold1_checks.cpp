// Generate Code: the checks of the description, shown before the unit is written.
#include "generator/checks.h"
#include "ui/platform/text.h"
#include "ui/wfold1.h"

namespace wfold {

// True means generation may go on: at once when there are no findings, otherwise only on a Yes.
// StoreProperty is not called here, so the checks see Description as last stored, without pending
// panel edits.
bool TWfoldForm::ConfirmChecks() {
    const std::vector<CheckFinding> findings = CheckUnit(HeaderFields(), Description, target_);
    if (findings.empty()) return true;
    QString text = HasErrors(findings)
                       ? QStringLiteral("The unit will not compile as the component is described:\n\n")
                       : QStringLiteral("The unit compiles, but you should know:\n\n");
    for (const CheckFinding& f : findings) {
        text += f.Severity == CheckSeverity::Error ? QStringLiteral("Error: ") : QStringLiteral("Warning: ");
        text += FromAnsi(FindingText(f)) + QLatin1Char('\n');
    }
    text += QStringLiteral("\nGenerate the unit anyway?");
    // Any answer other than Yes counts as a refusal, even when the findings are only warnings.
    return platform_.dialogs->Confirm(this, QStringLiteral("Generate Code"), text, kChecksHelpContext) ==
           ConfirmAnswer::Yes;
}

}  // namespace wfold
