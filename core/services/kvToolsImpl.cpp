#include "core/services/kvToolsImpl.h"

#include "core/services/kvWeb.h"
#include "core/util/kvUtils.h"

namespace kv {

TkvToolsImpl::TkvToolsImpl()
    : PromptFile([](QString& AFileName, bool ASave, const QString& AFilter) {
          return PromptFileName(AFileName, ASave, AFilter);
      }) {}

void TkvToolsImpl::RegisterParamProvider(IkvSqlParamProvider* AProvider) {
    ParamProviders.append(AProvider);
}

void TkvToolsImpl::UnregisterParamProvider(IkvSqlParamProvider* AProvider) {
    ParamProviders.removeOne(AProvider);
}

bool TkvToolsImpl::DownloadURL(const QString& AURL, const QString& AFileName,
                               const TkvDownloadProgressEvent& AOnProgress) {
    TkvDownLoadURL download;
    download.URL = AURL;
    download.Filename = AFileName;
    download.OnDownloadProgress = AOnProgress;
    return download.Execute();
}

} // namespace kv
