#include "environment_options.hpp"

#include <cstring>

namespace quillfern::shell::win32 {

namespace {

HRESULT give(const std::wstring &value, LPWSTR *out) {
  if (!out)
    return E_POINTER;
  std::size_t bytes = (value.size() + 1) * sizeof(wchar_t);
  *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
  if (!*out)
    return E_OUTOFMEMORY;
  std::memcpy(*out, value.c_str(), bytes);
  return S_OK;
}

HRESULT keep(LPCWSTR value, std::wstring &into) {
  into = value ? value : L"";
  return S_OK;
}

class environment_options final
    : public com_object<environment_options,
                        wv2::ICoreWebView2EnvironmentOptions> {
public:
  environment_options(std::wstring arguments, std::wstring version)
      : m_arguments(std::move(arguments)), m_version(std::move(version)) {}

  bool implements(REFIID riid) const {
    return IsEqualIID(riid, wv2::IID_ICoreWebView2EnvironmentOptions);
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR *value) override {
    return give(m_arguments, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    return keep(value, m_arguments);
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR *value) override {
    return give(m_language, value);
  }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    return keep(value, m_language);
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR *value) override {
    return give(m_version, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return keep(value, m_version);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL *allow) override {
    if (!allow)
      return E_POINTER;
    *allow = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override {
    return S_OK;
  }

private:
  std::wstring m_arguments;
  std::wstring m_language;
  std::wstring m_version;
};

} // namespace

com_ptr<wv2::ICoreWebView2EnvironmentOptions>
make_environment_options(const std::wstring &arguments, const std::wstring &version) {
  // A fixed folder has no version of its own to name; the SDK's first
  // stable version then stands for the oldest runtime accepted.
  std::wstring target = version.empty() ? L"86.0.616.0" : version;
  return com_ptr<wv2::ICoreWebView2EnvironmentOptions>::adopt(
      new environment_options(arguments, target));
}

} // namespace quillfern::shell::win32
