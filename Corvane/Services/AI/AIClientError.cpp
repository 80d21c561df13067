/*
 * Turns a failure into the sentence a user reads. Most kinds choose between an English and a
 * Chinese wording by the current app language, the empty reply takes its text from the
 * localization table, and HTTP and network failures pass on the text stored in the error.
 */
#include "Services/AI/AIClientError.hpp"

#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane {

std::string AIClientError::errorDescription() const {
  const bool english = currentAppLanguage() == AppLanguage::english;
  const std::string code = std::to_string(statusCode);
  // The switch has no default, so compiler warnings can point out a new kind without a text; the
  // empty return below it serves values outside the enum.
  switch (kind) {
    case Kind::redirectBlocked:
      return english ? "AI endpoint redirected (HTTP " + code +
                           "). The request was stopped to protect your data. Set the final "
                           "endpoint URL and retry."
                     : "AI 端点返回重定向（HTTP " + code +
                           "），已停止转发以保护数据。请配置最终端点地址后重试。";
    case Kind::http:
      // Both languages share this form: status 429 with the text "busy" gives "HTTP 429：busy".
      return "HTTP " + code + "：" + text;
    case Kind::network:
      return text;
    case Kind::disabled:
      return english ? "The assistant is off (turn it on in Settings)." : "AI 已关闭（设置里开启）";
    case Kind::notConfigured:
      return english ? "No API key or local endpoint is set up." : "未配置 API Key 或本地 Endpoint";
    case Kind::badURL:
      return english ? "The base URL or endpoint is not valid." : "Base URL / Endpoint 无效";
    case Kind::emptyResponse:
      return L10n::string("chat.empty_model");
    case Kind::foreignServer:
      return english ? "Another account on this computer runs the server at the local endpoint, "
                       "so nothing was sent to it."
                     : "本机的另一个账户在本地 Endpoint 上运行着服务，因此没有向它发送任何内容。";
    case Kind::unverifiedServer:
      return english ? "Corvane cannot tell which account runs the server at the local endpoint, "
                       "so nothing was sent to it."
                     : "无法确认本地 Endpoint 上的服务属于哪个账户，因此没有向它发送任何内容。";
    case Kind::cancelled:
      return english ? "The request was cancelled." : "请求已取消。";
  }
  return {};
}

}  // namespace corvane
