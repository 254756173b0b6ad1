#include "appearance/Appearance.h"

#include "appearance/AppearanceTables.h"
#include "appearance/Skin.h"
#include "common/NumberText.h"

#include <QFileDialog>
#include <QScrollBar>
#include <cmath>

namespace {

const QString kGet = QStringLiteral("GET");
const QString kSkinKey = QStringLiteral("skin");
const QString kColourKey = QStringLiteral("color");

} // namespace

namespace Appearance {

std::optional<double> storedColour(const ModIni &ini)
{
    const std::optional<double> value = NumberText::parse(ini.IniAccess(kGet, ModIni::kSection, kColourKey));
    if (!value || !std::isfinite(*value) || *value < 0.0 || *value > 1.0)
        return std::nullopt;
    return *value;
}

int hueOf(double fraction)
{
    return NumberText::roundToInt32(fraction * 360.0);
}

int positionOf(double fraction)
{
    return NumberText::roundToInt32(fraction * 100.0);
}

QString scrollColourText(float fraction)
{
    QString text = QString::number(double(fraction), 'g', 7);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    if (text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    return (negative ? QStringLiteral("-") : QStringLiteral(" ")) + text;
}

} // namespace Appearance

void ApplyStoredAppearance(QWidget *window, Skin &skin, const ModIni &ini)
{
    skin.setProgramFolder(ini.programFolder());
    skin.LoadSkin(ini.IniAccess(kGet, ModIni::kSection, kSkinKey));
    skin.ApplySkin(window);
    if (const auto fraction = Appearance::storedColour(ini))
        skin.SetHue(Appearance::hueOf(*fraction));
}

AppearanceController::AppearanceController(QWidget *window, Skin *skin, QScrollBar *VScroll1, ModIni ini,
                                           QObject *parent)
    : QObject(parent), m_window(window), m_skin(skin), m_scroll(VScroll1), m_ini(std::move(ini))
{
    m_skin->setProgramFolder(m_ini.programFolder());
    m_lastPosition = m_scroll->value();
    // While the thumb is dragged the position follows the mouse; the change
    // runs once, when it is let go on a new position.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] {
        if (!m_scroll->isSliderDown())
            scrollChange();
    });
    connect(m_scroll, &QScrollBar::sliderReleased, this, [this] {
        if (m_scroll->value() != m_lastPosition)
            scrollChange();
    });
}

void AppearanceController::SelectSkin(const QString &path)
{
    m_skin->LoadSkin(path);
    m_skin->ApplySkin(m_window);
    m_ini.WriteProfileString(ModIni::kSection, kSkinKey, path);
    if (const auto fraction = Appearance::storedColour(m_ini))
        m_skin->SetHue(Appearance::hueOf(*fraction));
    emit lookChanged();
}

void AppearanceController::OtherSkins()
{
    const QString path = OpenSkinFile();
    if (path.isEmpty())
        return;
    SelectSkin(path);
}

QString AppearanceController::OpenSkinFile()
{
    QFileDialog dialog(m_window, QStringLiteral("Open Skin"), QString(), QStringLiteral("Skin files (*.skn)"));
    dialog.setObjectName(QStringLiteral("OpenSkin"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("skn"));
    // The same dialog everywhere, whatever the desktop offers.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return QString();
    // A longer path could never have been handed back, and "skin" could not
    // hold it: such a choice counts as no choice.
    if (files.first().size() > Appearance::kMaxSkinPathLength)
        return QString();
    return files.first();
}

void AppearanceController::ColourItem(int k)
{
    if (k < 0 || k >= int(kMenuHues.size()))
        return;
    const MenuHue &item = kMenuHues[size_t(k)];
    m_skin->SetHue(item.hue);
    m_scroll->setValue(item.position); // the scroll change runs here when the position moves
    m_ini.WriteProfileString(ModIni::kSection, kColourKey, QString::fromUtf16(item.literal));
    emit lookChanged();
}

void AppearanceController::scrollChange()
{
    const int position = m_scroll->value();
    m_lastPosition = position;
    const float fraction = float(position) / 100.0f;
    const float degrees = fraction * 360.0f;
    m_skin->SetHue(NumberText::roundToInt32(double(degrees)));
    m_ini.WriteProfileString(ModIni::kSection, kColourKey, Appearance::scrollColourText(fraction));
    emit lookChanged();
}

void AppearanceController::RestoreAppearance()
{
    ApplyStoredAppearance(m_window, *m_skin, m_ini);
    if (const auto fraction = Appearance::storedColour(m_ini))
        m_scroll->setValue(Appearance::positionOf(*fraction));
}
