// The job control, the per-file translation, single mode, progress and the
// row actions of the main window.

#include "app/main_window.h"

void rg_ZhuChuangKouLei::StartOrStop(int32_t retry, const rg_WenBenShuZuLei& files,
                                     const rg_WenBenShuZuLei& folders, const CWString& folder) {}

void rg_ZhuChuangKouLei::QueueFiles(const rg_WenBenShuZuLei& files, const CWString& folder) {}

void rg_ZhuChuangKouLei::OnFilesDropped(int32_t count, int32_t index, const CWString& path) {}

int32_t rg_ZhuChuangKouLei::OnButtonRightClick(CBaseObject* sender) { return 0; }

int32_t rg_ZhuChuangKouLei::OnPoolTask(intptr_t a, intptr_t b) { return 0; }

int32_t rg_ZhuChuangKouLei::RunScheduledTask() { return 0; }

void rg_ZhuChuangKouLei::TranslateFile(int32_t fileIndex, int32_t row) {}

bool rg_ZhuChuangKouLei::IsFailedStatus(CWString& text, int32_t row) { return false; }

uint32_t rg_ZhuChuangKouLei::SingleTranslationThread(rg_ZhuChuangKouLei* window) { return 0; }

void rg_ZhuChuangKouLei::TranslateSourceBox() {}

int32_t rg_ZhuChuangKouLei::OnTranslateProgress(int32_t percent, const CWString& batch,
                                                const CWString& sourceName,
                                                const CWString& targetName, int32_t row) {
  return 0;
}

int32_t rg_ZhuChuangKouLei::OnListRowRightClick() { return 0; }

uint32_t rg_ZhuChuangKouLei::RetranslateRowThread(int32_t row) { return 0; }

int32_t rg_ZhuChuangKouLei::SortListByColumn(int32_t column) { return 0; }

int32_t rg_ZhuChuangKouLei::OpenRowFile(int32_t row, int32_t column) { return 0; }

int32_t rg_ZhuChuangKouLei::PreviewAsHtml(CBaseObject* sender) { return 0; }
