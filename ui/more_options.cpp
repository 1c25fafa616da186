/*
 * Builds the collapsible options section, lays it out from dialog units, and turns what its rows
 * hold into a SortSettings. The constructor creates the rows once, hidden; Place then gives them
 * their pixels and records the heights that SetOpen uses, so it has to run before the section is
 * opened. Edits that affect the example emit exampleOutdated, and the example changes when
 * ShowExample is called with fresh settings. ShowExample also stores those settings, from which a
 * first custom template is written. ReadInto reports what is wrong with the input, while
 * ChosenTemplate and PutChosenFileNames quietly fall back to no template.
 */
#include "ui/more_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <ctime>

#include "engine/sort/day_start.h"
#include "engine/sort/group_path.h"
#include "ui/clock_options.h"
#include "ui/date_sources_box.h"
#include "ui/dialog_units.h"
#include "ui/file_name_options.h"
#include "ui/import_options.h"
#include "ui/path_text.h"
#include "ui/resource_ids.h"

namespace norvane {
namespace {

// The rows of the section, in dialog units.
constexpr int kToggleRow = 14;
constexpr int kClockRow = 14;
constexpr int kBodyGap = 2;
// The body's inner margins, so its rows line up with the settings above.
constexpr int kBodyLeft = 12;
constexpr int kBodyRight = 4;

// Stored as the combo box's item data, so the choice depends neither on the entries' order nor on
// their translated texts.
enum class FolderNames { AsChosenAbove = 0, Custom = 1 };

// The template the choices above stand for, as a person would write it,
// for a start in the template box: "%-Y/%-m/%-d", "%Y%m%d", ...
QString BuiltInTemplateText(const SortSettings& settings) {
    // Both tables run from the coarsest part to the finest, because the depth's numeric value
    // serves as the index of the last part used.
    static constexpr const char* kPlain[] = {"%-Y", "%-m", "%-d", "%-H", "%-M", "%-S"};
    static constexpr const char* kPadded[] = {"%Y", "%m", "%d", "%H", "%M", "%S"};
    const bool padded = settings.names == GroupNames::Padded;
    const bool joined = settings.layout != FolderLayout::MultipleLevel;
    QString text;
    // The bound is inclusive: depth value 2 takes parts 0, 1 and 2, giving "%-Y/%-m/%-d" for plain
    // names on multiple levels and "%Y%m%d" for padded, joined ones. The second test keeps the
    // index inside the six-entry tables.
    for (int part = 0; part <= static_cast<int>(settings.depth) && part < 6; ++part) {
        if (part > 0 && !joined) {
            text += QLatin1Char('/');
        }
        text += QLatin1String(padded ? kPadded[part] : kPlain[part]);
    }
    return text;
}

// The photo the example shows when the folder has no item to show:
// IMG_1234.jpg, last written on 14 March 2019 at 12:30 local time.
FolderEntry SampleItem() {
    // tm counts years from 1900 and months from 0, so month 2 is March.
    std::tm local{};
    local.tm_year = 2019 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 12;
    local.tm_min = 30;
    // A negative value lets mktime work out whether daylight saving applies on that day, so the
    // time stays 12:30 on the local clock.
    local.tm_isdst = -1;
    FolderEntry item;
    item.name = "IMG_1234.jpg";
    const TimeStamp stamp{static_cast<std::int64_t>(std::mktime(&local)), 0};
    // All three times are equal, so the sample gives the same path whichever of them the settings
    // group by.
    item.lastWritten = stamp;
    item.created = stamp;
    item.lastAccessed = stamp;
    return item;
}

void Tag(QWidget* control, int id, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty(kControlIdProperty, id);
}

}  // namespace

// The name language is read once, before the body runs, because the file name row takes it here
// and ParsedTemplate uses it later. Widgets made here belong to their Qt parents, so the raw
// pointers need no delete.
MoreOptions::MoreOptions(QWidget* dialog) : QWidget(dialog), m_names(DesktopNames()) {
    m_toggle = new QToolButton(this);
    Tag(m_toggle, IDC_MORE_OPTIONS, "IDC_MORE_OPTIONS");
    m_toggle->setText(tr("More &options"));
    m_toggle->setCheckable(true);
    m_toggle->setAutoRaise(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setFocusPolicy(Qt::StrongFocus);
    m_toggle->setAccessibleName(tr("More options"));
    m_toggle->setAccessibleDescription(
        tr("Shows or hides the folder and file names, the clock shift, the day's start and "
           "where dates taken are read from."));

    m_body = new QGroupBox(this);
    m_body->setProperty(kControlIdProperty, IDC_STATIC);
    auto* rows = new QVBoxLayout(m_body);
    // Has to come before the rows are filled: it creates the label, the combo box, the template
    // box and also the example line, which is added further down, below the file names.
    MakeFolderNamesRow(m_body);
    auto* namesRow = new QHBoxLayout;
    namesRow->addWidget(m_folderNamesLabel);
    namesRow->addWidget(m_folderNames);
    namesRow->addWidget(m_templateEdit, 1);
    rows->addLayout(namesRow);
    m_fileNames = new FileNameOptions(m_body, m_names);
    m_fileNames->AddRow(rows);
    connect(m_fileNames, &FileNameOptions::changed, this, &MoreOptions::exampleOutdated);
    rows->addWidget(m_example);

    // ClockOptions positions its controls by coordinates instead of through a layout, so it gets a
    // plain widget of its own that the column can stack like any other row.
    m_clockRow = new QWidget(m_body);
    m_clockOptions = std::make_unique<ClockOptions>(m_clockRow);
    // Of the clock options, ShowExample reads just the day's start, so that is the box watched
    // here.
    connect(m_clockOptions->dayStartEdit(), &QLineEdit::textChanged, this,
            &MoreOptions::exampleOutdated);
    rows->addWidget(m_clockRow);

    m_dateSources = new DateSourcesBox(m_body);
    const struct {
        DateSource source;
        int id;
        const char* name;
    } sourceIds[] = {{DateSource::Embedded, IDC_DATE_EMBEDDED, "IDC_DATE_EMBEDDED"},
                     {DateSource::Sidecar, IDC_DATE_SIDECAR, "IDC_DATE_SIDECAR"},
                     {DateSource::Name, IDC_DATE_NAME, "IDC_DATE_NAME"},
                     {DateSource::Modified, IDC_DATE_MODIFIED, "IDC_DATE_MODIFIED"}};
    for (const auto& source : sourceIds) {
        Tag(m_dateSources->checkBox(source.source), source.id, source.name);
        connect(m_dateSources->checkBox(source.source), &QCheckBox::toggled, this,
                &MoreOptions::exampleOutdated);
    }
    m_dateSources->setProperty(kControlIdProperty, IDC_STATIC);
    // Disabled until SetDateTaken(true) is called.
    m_dateSources->setEnabled(false);
    rows->addWidget(m_dateSources);
    m_importOptions = new ImportOptions(m_body);
    rows->addWidget(m_importOptions);
    // An explicit hide keeps the body hidden when the dialog is shown, matching the unchecked
    // toggle.
    m_body->hide();

    connect(m_toggle, &QToolButton::toggled, this, &MoreOptions::SetOpen);
}

// Defaulted here and not in the header, because the unique_ptr needs the complete ClockOptions
// type to destroy it.
MoreOptions::~MoreOptions() = default;

void MoreOptions::MakeFolderNamesRow(QWidget* body) {
    m_folderNamesLabel = new QLabel(tr("Folder &names:"), body);
    m_folderNamesLabel->setProperty(kControlIdProperty, IDC_STATIC);
    m_folderNames = new QComboBox(body);
    Tag(m_folderNames, IDC_FOLDER_NAMES, "IDC_FOLDER_NAMES");
    m_folderNames->addItem(tr("As chosen above"), static_cast<int>(FolderNames::AsChosenAbove));
    m_folderNames->addItem(tr("Custom…"), static_cast<int>(FolderNames::Custom));
    m_folderNames->setAccessibleDescription(
        tr("The group folders' names: as the depth, the layout and the zero-padding above say, "
           "or as a template of your own says."));
    m_folderNamesLabel->setBuddy(m_folderNames);

    m_templateEdit = new QLineEdit(body);
    Tag(m_templateEdit, IDC_FOLDER_TEMPLATE, "IDC_FOLDER_TEMPLATE");
    m_templateEdit->setAccessibleName(tr("Folder name template"));
    m_templateEdit->setAccessibleDescription(
        tr("How the group folders are named: %Y year, %m month, %d day, %B month name, "
           "{camera}, {kind}, {ext}; a / starts a folder inside. %Y/%m %B/%d gives "
           "2019/03 March/14."));
    m_templateEdit->setPlaceholderText(QStringLiteral("%Y/%m %B/%d"));
    m_templateEdit->setEnabled(false);

    m_example = new QLabel(body);
    Tag(m_example, IDC_FOLDER_EXAMPLE, "IDC_FOLDER_EXAMPLE");
    // Names can contain characters that look like markup; plain text shows them literally.
    m_example->setTextFormat(Qt::PlainText);
    m_example->setAccessibleDescription(
        tr("The folder and the name the first item of the input folder would get."));

    // Connected after the entries are added: the first addItem changes the current index, and the
    // slot would then run while m_templateEdit is still null.
    connect(m_folderNames, &QComboBox::currentIndexChanged, this,
            &MoreOptions::OnFolderNamesChosen);
    connect(m_templateEdit, &QLineEdit::textChanged, this, &MoreOptions::exampleOutdated);
}

void MoreOptions::Place(const std::function<QRect(int, int, int, int)>& at, int x, int y,
                        int width) {
    const QRect place = at(x, y, width, kToggleRow);
    const QSize toggleHint = m_toggle->sizeHint();
    // Centres the toggle in its row: a 28 pixel row and a 24 pixel toggle leave 2 pixels above it.
    m_toggle->setGeometry(0, (place.height() - toggleHint.height()) / 2, toggleHint.width(),
                          toggleHint.height());
    const int innerWidth = width - kBodyLeft - kBodyRight;
    QMargins margins = m_body->layout()->contentsMargins();
    margins.setLeft(at(0, 0, kBodyLeft, 0).width());
    margins.setRight(at(0, 0, kBodyRight, 0).width());
    m_body->layout()->setContentsMargins(margins);
    // The clock row is laid out in units as it was in the settings frame.
    const auto inRow = [&at](int rowX, int rowY, int rowWidth, int rowHeight) {
        // Takes off the offset that `at` gives to (0, 0), since the clock controls are placed
        // relative to their own row. With an origin at pixel (10, 8), a control mapped to (30, 8)
        // lands at (20, 0).
        const QRect origin = at(0, 0, 0, 0);
        return at(rowX, rowY, rowWidth, rowHeight).translated(-origin.topLeft());
    };
    m_clockRow->setFixedSize(at(0, 0, innerWidth, kClockRow).size());
    m_clockOptions->Place(inRow, 0, 0, innerWidth);
    m_closedHeight = place.height();
    const int gap = at(0, 0, 0, kBodyGap).height();
    // The size hint is asked for after the margins and the clock row's fixed size are set, so the
    // height takes both into account.
    m_body->setGeometry(0, m_closedHeight + gap, place.width(), m_body->sizeHint().height());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a body at y 30 and 200
    // high has bottom 229 and needs a height of 230.
    setGeometry(place.x(), place.y(), place.width(),
                isOpen() ? m_body->geometry().bottom() + 1 : m_closedHeight);
}

bool MoreOptions::isOpen() const {
    return m_toggle->isChecked();
}

void MoreOptions::SetOpen(bool open) {
    // When this changes the toggle, its toggled signal calls SetOpen again before setChecked
    // returns. On a visible dialog that inner call does the work, and the outer one finds the body
    // already as asked and returns below, without a second openChanged.
    m_toggle->setChecked(open);
    m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    if (m_body->isVisible() == open) {
        return;
    }
    m_body->setVisible(open);
    resize(width(), open ? m_body->geometry().bottom() + 1 : m_closedHeight);
    emit openChanged(open);
}

void MoreOptions::SetDateTaken(bool dateTaken) {
    // Disabling leaves the ticks as they are, so the earlier choice is still there when date taken
    // is picked again.
    m_dateSources->setEnabled(dateTaken);
    emit exampleOutdated();
}

bool MoreOptions::customChosen() const {
    // With no current entry the data is invalid and toInt gives 0, which counts as the choices
    // above.
    return m_folderNames->currentData().toInt() == static_cast<int>(FolderNames::Custom);
}

void MoreOptions::OnFolderNamesChosen() {
    const bool custom = customChosen();
    m_templateEdit->setEnabled(custom);
    if (custom) {
        // Filled in only when empty, so a template typed earlier survives switching to the other
        // entry and back. Setting the text emits exampleOutdated through textChanged, and the emit
        // below repeats it.
        if (m_templateEdit->text().isEmpty()) {
            // A start from what the choices above make now.
            m_templateEdit->setText(BuiltInTemplateText(m_choicesAbove));
        }
    }
    emit exampleOutdated();
}

std::variant<FolderTemplate, QString> MoreOptions::ParsedTemplate() const {
    const std::string text = m_templateEdit->text().toStdString();
    auto parsed = FolderTemplate::Parse(text, m_names);
    // The problem is described against the same text that was parsed, not against a second reading
    // of the box.
    if (const auto* problem = std::get_if<TemplateProblem>(&parsed)) {
        return tr("The folder name template cannot be used: %1.")
            .arg(QString::fromStdString(DescribeTemplateProblem(text, *problem)));
    }
    return std::get<FolderTemplate>(std::move(parsed));
}

// Null means either that no custom template is chosen or that it cannot be parsed; ReadInto is the
// call that tells the two apart.
std::shared_ptr<const FolderTemplate> MoreOptions::ChosenTemplate() const {
    if (!customChosen()) {
        return nullptr;
    }
    auto parsed = ParsedTemplate();
    if (auto* folderTemplate = std::get_if<FolderTemplate>(&parsed)) {
        return std::make_shared<const FolderTemplate>(std::move(*folderTemplate));
    }
    return nullptr;
}

void MoreOptions::PutChosenFileNames(SortSettings& settings) const {
    QString problem;
    QWidget* wrong = nullptr;
    if (!m_fileNames->ReadInto(settings, problem, wrong)) {
        // A failed read may have filled part of the settings, so both fields are reset together
        // and no half-read choice remains.
        settings.renameTemplate = nullptr;
        settings.lowerExtension = false;
    }
}

void MoreOptions::ShowTemplates(const SortSettings& settings) {
    const bool custom = settings.folderTemplate != nullptr;
    if (custom) {
        // The text goes in before the combo box changes, so OnFolderNamesChosen finds the box
        // filled and does not put the built-in template there.
        m_templateEdit->setText(QString::fromStdString(settings.folderTemplate->text()));
    }
    m_folderNames->setCurrentIndex(m_folderNames->findData(
        static_cast<int>(custom ? FolderNames::Custom : FolderNames::AsChosenAbove)));
    m_fileNames->Show(settings);
    // Opens the section when a template is in force but does not close it otherwise.
    if (custom || settings.renameTemplate) {
        SetOpen(true);
    }
}

std::vector<DateSource> MoreOptions::dateSources() const {
    return m_dateSources->sources();
}

bool MoreOptions::ReadInto(SortSettings& settings, QString& problem, QWidget*& wrong) const {
    settings.dateSources = dateSources();
    // Clears a template the caller's settings may already carry, which would otherwise remain when
    // the choices above are selected.
    settings.folderTemplate = nullptr;
    if (customChosen()) {
        auto parsed = ParsedTemplate();
        if (auto* reason = std::get_if<QString>(&parsed)) {
            problem = *reason;
            wrong = m_templateEdit;
            return false;
        }
        settings.folderTemplate =
            std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
    }
    // The checks follow the rows from top to bottom and stop at the first failure, so `problem`
    // and `wrong` describe the topmost mistake.
    if (!m_fileNames->ReadInto(settings, problem, wrong)) {
        return false;
    }
    return m_clockOptions->ReadInto(settings, problem, wrong);
}

void MoreOptions::ShowExample(const std::optional<FolderEntry>& item,
                              const SortSettings& settings) {
    if (customChosen()) {
        // Parsed here just to show the reason when it fails. The path below uses the template in
        // `settings`, so the caller has to have put it there.
        const auto parsed = ParsedTemplate();
        if (const auto* reason = std::get_if<QString>(&parsed)) {
            ShowExampleText(*reason);
            return;
        }
    }
    // Kept for OnFolderNamesChosen; a folder template that cannot be parsed returns earlier and
    // leaves the previous choices in place.
    m_choicesAbove = settings;
    // A copy, because the file name choices and the day's start are overwritten with what the
    // boxes hold now.
    SortSettings named = settings;
    QString fileNamesProblem;
    QWidget* wrong = nullptr;
    if (!m_fileNames->ReadInto(named, fileNamesProblem, wrong)) {
        ShowExampleText(fileNamesProblem);
        return;
    }
    // A day's start not understood yet leaves the example at midnight; Start
    // says what is wrong with it.
    named.dayStartMinutes =
        ParseDayStart(m_clockOptions->dayStartEdit()->text().toStdString()).value_or(0);
    const FolderEntry shown = item ? *item : SampleItem();
    std::string path = BuildGroupPath(shown, named);
    // An empty group path gets no slash, so the name then stands alone; "2019/03" becomes
    // "2019/03/" before the name is added.
    if (!path.empty() && path.back() != '/') {
        path += '/';  // a joined name is a folder too
    }
    // Named as a run would name it in an empty group folder.
    path += shown.isFolder ? shown.name : RenamedFileName(shown, named, {});
    ShowExampleText(tr("Example: %1").arg(PathText(path)));
}

void MoreOptions::ShowExampleText(const QString& text) {
    // A long name is shortened in its middle to the row's width, whole in
    // the tip.
    const QMargins margins = m_body->layout()->contentsMargins();
    // The width comes from Place: a 400 pixel body with margins of 24 and 8 leaves 368. Before any
    // layout the room may be zero or less, and the text is then set whole.
    const int room = m_body->width() - margins.left() - margins.right();
    m_example->setText(room > 0 ? m_example->fontMetrics().elidedText(text, Qt::ElideMiddle, room)
                                : text);
    m_example->setToolTip(text);
}

QList<QWidget*> MoreOptions::tabOrder() const {
    // Follows the order in which the constructor stacks the rows; a row added or moved there needs
    // the same change here.
    QList<QWidget*> order{m_toggle,
                          m_folderNames,
                          m_templateEdit,
                          m_fileNames->namesBox(),
                          m_fileNames->templateBox(),
                          m_fileNames->extensionBox(),
                          m_clockOptions->shiftEdit(),
                          m_clockOptions->dayStartEdit(),
                          m_dateSources->checkBox(DateSource::Embedded),
                          m_dateSources->checkBox(DateSource::Sidecar),
                          m_dateSources->checkBox(DateSource::Name),
                          m_dateSources->checkBox(DateSource::Modified)};
    order << m_importOptions->tabOrder();
    return order;
}

}  // namespace norvane
