// The map import window's writing: the map itself, its colour reduction,
// the progress and the question about unsaved changes.
#include "dialogs/raster/DlgMapImport.h"

#include "app/docapi/MapUpdate.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/DlgPumpProgress.h"
#include "controls/qt/FilePrompt.h"
#include "dialogs/raster/CalibrationCtrl.h"
#include "dialogs/raster/MapImportImage.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"
#include "raster/creator/Top50MapQuantizer.h"
#include "raster/format/Top50MapPath.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>

#include <cstdio>
#include <cwctype>

namespace {

// Returns path without extension when it ends with it, and unchanged otherwise. Only the path's
// characters are lowered before the comparison, so extension must be given in lower case: ".mpr"
// matches "Alps.MPR" and leaves "Alps". The size check keeps the index from going below zero for a
// path shorter than the extension.
std::wstring EndsWithout(std::wstring path, const wchar_t* extension)
{
    const std::wstring ext(extension);
    if (path.size() >= ext.size()) {
        bool same = true;
        for (std::size_t i = 0; i < ext.size(); ++i)
            same = same && std::towlower(static_cast<wint_t>(path[path.size() - ext.size() + i])) == static_cast<wint_t>(ext[i]);
        if (same)
            path.resize(path.size() - ext.size());
    }
    return path;
}

} // namespace

// SaveMap hands this to both CreateMap and the quantizer, with a context that lives on its stack.
// Without a context or a progress window there is nothing to show or ask, and the work goes on.
bool ImportProgressCallback(unsigned done, unsigned total, void* context)
{
    auto* c = static_cast<ImportProgressContext*>(context);
    if (c == nullptr || c->progress == nullptr)
        return true;
    char counts[64];
    std::snprintf(counts, sizeof counts, ": %u of %u", done, total);
    // The product is taken in 64 bits, as done * 100 would overflow 32 bits from about 43 million
    // on. 3 of 8 gives 300 / 8 = 37; a total of 0 shows 0 instead of dividing by it.
    const int percent = total != 0 ? static_cast<int>(static_cast<unsigned long long>(done) * 100 / total) : 0;
    c->progress->SetProgress(c->text + QString::fromLatin1(counts).toStdWString(), percent);
    if (c->progress->PumpMessages() || c->progress->IsCancelled()) {
        QWidget* owner = c->progress->GetWindow();
        if (ShowMessageBox(owner,
                           L"Cancel the write process may corrupt the map to be calibrated.\n"
                           L"Press OK to cancel operation.",
                           {}, MessageIcon::Warning, MessageButtons::OkCancel) == MessageResult::Ok)
            return false;
        // Without the reset the old request could still be reported, and the next call would ask
        // the same question again.
        c->progress->ResetCancel();
    }
    return true;
}

// Checks for an image and a geo-reference, settles the target path, writes the map, then reduces
// its colours if a lower depth is chosen. The early returns all come before the progress window
// opens and before BeginMapUpdate; from there on there is one way out, through EndMapUpdate and
// progress.Close.
bool CDlgMapImport::SaveMap(const std::wstring& path)
{
    // Read before any box or file prompt opens, as the user may have let go of Ctrl by the time
    // those close.
    const Qt::KeyboardModifiers keys =
        keyboardModifiers ? keyboardModifiers() : QGuiApplication::queryKeyboardModifiers();
    const bool headerOnly = (keys & Qt::ControlModifier) != 0;
    const unsigned titleId = headerOnly ? IDS_SAVE_MAP_CALIBRATION : IDS_SAVE_MAP;
    const std::wstring title = LoadStringResource(titleId);

    if (m_image == nullptr) {
        ShowError(L"No image loaded", {}, title);
        return false;
    }
    if (m_geoRef == nullptr) {
        std::wstring text = L"Insufficient number of valid (red) reference points.\n\n"
                            L"The map can not be created due to missing reference points.";
        if (m_ctrl->GetValidPointCount() < m_ctrl->GetPointCount())
            text += L"\nPlease complete blue reference points by specifying reference coordinates!";
        ShowError(text, {}, title);
        return false;
    }

    std::wstring target = path;
    // Only a path chosen here is checked against an existing map; one handed in by the caller is
    // written without that question, as when re-calibration saves over its own sheet.
    if (target.empty()) {
        const std::wstring proposed = m_image->GetSourceFile();
        target = PromptForFileName(m_profile, false, titleId, nullptr, proposed.c_str(), OFN_PATHMUSTEXIST,
                                   L"Top50Map (*.mpr *.mph)|*.mpr;*.mph||", nullptr, this, L"MapImportDirOut", 0);
        if (target.empty())
            return false;
        if (Top50MapFilesExist(target) &&
            ShowMessageBox(this, L"The map already exists, overwrite?", title, MessageIcon::Question,
                           MessageButtons::OkCancel) != MessageResult::Ok)
            return false;
    }
    target = EndsWithout(EndsWithout(target, L".mph"), L".mpr");

    m_image->SetScale(m_scale->text().isEmpty() ? 0 : static_cast<int>(m_scale->text().toUInt()));
    m_image->SetTitle(m_title->text().toStdWString());
    const int depth = m_depth->currentIndex() >= 0 ? m_depth->currentData().toInt() : 24;
    const int imageBits = m_image->GetBitsPerPixel();

    CDlgPumpProgressResizable progress(progressDelayMs);
    progress.Open(this, title.c_str(), &m_profile, L"Appearance\\DlgProgress", 0);
    ImportProgressContext context{this, &progress, target + L"\nWrite map tiles"};

    std::wstring targetName = target;  // the views are told the map by its path
    if (m_update != nullptr)
        m_update->BeginMapUpdate(&targetName);
    std::wstring error;
    bool result = m_image->CreateMap(target, m_geoRef.get(), headerOnly, error, ImportProgressCallback, &context);

    // Only a fully written map is reduced, and only downwards: depth 8 runs for a 24-bit image but
    // not for an 8-bit one.
    if (result && !headerOnly && depth < imageBits) {
        const std::wstring reduce = LoadStringResource(IDS_REDUCE_COLOR_DEPTH);
        if (QWidget* window = progress.GetWindow())
            window->setWindowTitle(QString::fromStdWString(reduce));
        std::wstring output = target;
        // A reduced copy beside the map is a map update of its own, ended
        // by its own name so that the views read it again; the go-to request
        // stays with the map.
        const bool beside = m_settings.CalibQuantizationNoOverwrite;
        if (beside) {
            // 1 << depth is the number of colours: depth 8 turns "Alps" into "Alps_256", depth 4
            // into "Alps_16".
            output = target + L"_" + std::to_wstring(1 << depth);
            if (m_update != nullptr)
                m_update->BeginMapUpdate(&output);
        }
        // Here the quantizer's output is the very sheet the window shows, so the image is closed
        // first and reloaded afterwards, whether the reduction worked or not.
        const bool replacesShown = m_recalibration && output == target;
        if (replacesShown) {
            m_image->Close();
            m_ctrl->repaint();
        }
        Top50MapQuantizer quantizer;
        if (!quantizer.Quantize(target.c_str(), output.c_str(), depth, m_settings.CalibQuantizationTmpDir.c_str(),
                                ImportProgressCallback, &context)) {
            // A failed reduction fails the whole save although CreateMap succeeded, so m_modified
            // stays as it was.
            result = false;
            const wchar_t* text = GetMapQuantizerErrorText(quantizer.GetError());
            error = text != nullptr ? text : L"";
        }
        if (replacesShown) {
            m_image->Reload();
            m_ctrl->Invalidate();
        }
        if (beside && m_update != nullptr)
            m_update->EndMapUpdate(&output, 0);
    }
    if (m_update != nullptr)
        m_update->EndMapUpdate(&targetName, result && m_settings.CalibGotoMap ? 1 : 0);
    progress.Close();

    if (result)
        m_modified = false;
    else
        ShowError(error, L"Map creation failed.", title);
    return result;
}

// True means the source may go: no image, no changes, a successful save, or the user's No. A save
// that fails or whose file prompt is cancelled gives false, which keeps the changes in the window.
bool CDlgMapImport::QueryClose()
{
    if (m_image == nullptr || !m_modified) {
        m_modified = false;
        return true;
    }
    switch (ShowMessageBox(this, L"Save map before close?", windowTitle().toStdWString(), MessageIcon::Question,
                           MessageButtons::YesNoCancel)) {
    case MessageResult::Yes:
        // A re-calibrated sheet goes back to its own file; the empty path of an import makes
        // SaveMap ask for a name.
        return SaveMap(m_recalibration ? m_image->GetSourceFile() : std::wstring());
    case MessageResult::No:
        return true;
    default:
        return false;
    }
}
