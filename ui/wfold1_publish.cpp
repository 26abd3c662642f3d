// The ancestor's members that the unit publishes again, and the unit of an ancestor the table does
// not know: the Publish Inherited button below Default Value and its dialog (publish_dlg.h). The
// choices live in the description (PublishedMembers, AncestorUnit), which the component file keeps
// in its [Ancestor] section.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "generator/checks.h"
#include "ui/platform/geometry.h"
#include "ui/platform/text.h"
#include "ui/publish_dlg.h"
#include "ui/wfold1.h"

namespace wfold {

// Needs the central widget and DefaultEdit to exist already, since the button is a child of the
// first and follows the second in the tab order. The closing UpdatePublishButton call gives the
// button its first caption and tooltip.
void TWfoldForm::CreatePublishControls() {
    PublishInheritedButton = new QPushButton(centralWidget());
    PublishInheritedButton->setObjectName(QStringLiteral("PublishInheritedButton"));
    PublishInheritedButton->setFont(FormFont(13));
    PublishInheritedButton->setAutoDefault(true);  // Enter presses the focused button
    Place120(PublishInheritedButton, 208, 160, 177, 25);
    SetHelpContext(PublishInheritedButton, help::PublishInherited);
    QWidget::setTabOrder(DefaultEdit, PublishInheritedButton);
    // Going through RunCommand gets the modified state brought up to date once the dialog's
    // command is over.
    connect(PublishInheritedButton, &QPushButton::clicked, this,
            [this] { RunCommand([this] { PublishInheritedButtonClick(); }); });
    UpdatePublishButton();
}

// Derives caption and tooltip afresh from PublishedMembers, so there is no count to keep in step:
// two members give "Publish Inherited (2) ...", none the plain caption. UpdateWorkState calls this
// too, even while tracking is off.
void TWfoldForm::UpdatePublishButton() {
    if (PublishInheritedButton == nullptr) return;  // not made yet
    const std::vector<std::string>& members = Description.PublishedMembers;
    PublishInheritedButton->setText(members.empty() ? QStringLiteral("Publish Inherited ...")
                                                    : QStringLiteral("Publish Inherited (%1) ...").arg(members.size()));
    QStringList names;
    for (const std::string& m : members) names << FromAnsi(m);
    PublishInheritedButton->setToolTip(
        members.empty() ? QStringLiteral("Choose the ancestor's properties and events that the component publishes.")
                        : QStringLiteral("Publishes %1 of the ancestor.").arg(names.join(QStringLiteral(", "))));
}

// Tries out choices that are not accepted yet. CheckUnit takes them from Description, so they
// stand in there for that one call and the kept values go back before the findings are filtered.
QStringList TWfoldForm::AncestorFindings(const std::string& unit, const std::vector<std::string>& published) {
    std::string keptUnit = std::exchange(Description.AncestorUnit, unit);
    std::vector<std::string> keptPublished = std::exchange(Description.PublishedMembers, published);
    const std::vector<CheckFinding> findings = CheckUnit(HeaderFields(), Description, target_);
    Description.AncestorUnit = std::move(keptUnit);
    Description.PublishedMembers = std::move(keptPublished);
    QStringList lines;
    // The filter goes by wording: a subject beginning with "ancestor " or a message containing
    // "publish list". Rewording those texts in the checks would drop their lines here without an
    // error.
    for (const CheckFinding& f : findings)
        if (f.Subject.starts_with("ancestor ") || f.Message.find("publish list") != std::string::npos)
            lines << (f.Severity == CheckSeverity::Error ? QStringLiteral("Error: ") : QStringLiteral("Warning: ")) +
                         FromAnsi(FindingText(f));
    return lines;
}

void TWfoldForm::PublishInheritedButtonClick() {
    TPublishDlg dlg(platform_, this);
    TPublishDlg::Choices choices;
    choices.Library = RowOf(target_).Library;
    choices.LibraryTitle = std::string(RowOf(target_).Title);
    choices.Ancestor = ToAnsi(AncestorComboBox->currentText());
    choices.Unit = Description.AncestorUnit;
    choices.Published = Description.PublishedMembers;
    for (const auto& p : Description.PropertyList) choices.PropertyNames.push_back(p->Name);
    dlg.SetChoices(choices, [this](const std::string& unit, const std::vector<std::string>& published) {
        return AncestorFindings(unit, published);
    });
    // Any other result leaves the description as it was, because AncestorFindings puts back what
    // it swaps.
    if (dlg.exec() != QDialog::Accepted) return;
    // Both values are part of the component text, so a changed choice alters DescriptionKey and
    // UnitKey alike.
    Description.AncestorUnit = dlg.Unit();
    Description.PublishedMembers = dlg.Published();
    UpdatePublishButton();
}

}  // namespace wfold
