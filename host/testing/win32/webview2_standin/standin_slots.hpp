#pragma once
// Slot numbers of the interfaces the stand-in implements, in the order of
// Microsoft's WebView2.idl. IUnknown's methods are slots 0-2 everywhere.

namespace standin::slots {

namespace environment { // ICoreWebView2Environment
enum : int {
  CreateCoreWebView2Controller = 3,
  CreateWebResourceResponse = 4,
  get_BrowserVersionString = 5,
  add_NewBrowserVersionAvailable = 6,
  remove_NewBrowserVersionAvailable = 7,
  count = 8,
};
}

namespace controller { // ICoreWebView2Controller, then 2, 3 and 4
enum : int {
  get_IsVisible = 3,
  put_IsVisible = 4,
  get_Bounds = 5,
  put_Bounds = 6,
  get_ZoomFactor = 7,
  put_ZoomFactor = 8,
  add_ZoomFactorChanged = 9,
  remove_ZoomFactorChanged = 10,
  SetBoundsAndZoomFactor = 11,
  MoveFocus = 12,
  add_MoveFocusRequested = 13,
  remove_MoveFocusRequested = 14,
  add_GotFocus = 15,
  remove_GotFocus = 16,
  add_LostFocus = 17,
  remove_LostFocus = 18,
  add_AcceleratorKeyPressed = 19,
  remove_AcceleratorKeyPressed = 20,
  get_ParentWindow = 21,
  put_ParentWindow = 22,
  NotifyParentWindowPositionChanged = 23,
  Close = 24,
  get_CoreWebView2 = 25,
  // ICoreWebView2Controller2
  get_DefaultBackgroundColor = 26,
  put_DefaultBackgroundColor = 27,
  // ICoreWebView2Controller3
  get_RasterizationScale = 28,
  put_RasterizationScale = 29,
  get_ShouldDetectMonitorScaleChanges = 30,
  put_ShouldDetectMonitorScaleChanges = 31,
  add_RasterizationScaleChanged = 32,
  remove_RasterizationScaleChanged = 33,
  get_BoundsMode = 34,
  put_BoundsMode = 35,
  // ICoreWebView2Controller4
  get_AllowExternalDrop = 36,
  put_AllowExternalDrop = 37,
  count = 38,
};
}

namespace web_view { // ICoreWebView2
enum : int {
  get_Settings = 3,
  get_Source = 4,
  Navigate = 5,
  NavigateToString = 6,
  add_NavigationStarting = 7,
  remove_NavigationStarting = 8,
  add_ContentLoading = 9,
  remove_ContentLoading = 10,
  add_SourceChanged = 11,
  remove_SourceChanged = 12,
  add_HistoryChanged = 13,
  remove_HistoryChanged = 14,
  add_NavigationCompleted = 15,
  remove_NavigationCompleted = 16,
  add_FrameNavigationStarting = 17,
  remove_FrameNavigationStarting = 18,
  add_FrameNavigationCompleted = 19,
  remove_FrameNavigationCompleted = 20,
  add_ScriptDialogOpening = 21,
  remove_ScriptDialogOpening = 22,
  add_PermissionRequested = 23,
  remove_PermissionRequested = 24,
  add_ProcessFailed = 25,
  remove_ProcessFailed = 26,
  AddScriptToExecuteOnDocumentCreated = 27,
  RemoveScriptToExecuteOnDocumentCreated = 28,
  ExecuteScript = 29,
  CapturePreview = 30,
  Reload = 31,
  PostWebMessageAsJson = 32,
  PostWebMessageAsString = 33,
  add_WebMessageReceived = 34,
  remove_WebMessageReceived = 35,
  CallDevToolsProtocolMethod = 36,
  get_BrowserProcessId = 37,
  get_CanGoBack = 38,
  get_CanGoForward = 39,
  GoBack = 40,
  GoForward = 41,
  GetDevToolsProtocolEventReceiver = 42,
  Stop = 43,
  add_NewWindowRequested = 44,
  remove_NewWindowRequested = 45,
  add_DocumentTitleChanged = 46,
  remove_DocumentTitleChanged = 47,
  get_DocumentTitle = 48,
  AddHostObjectToScript = 49,
  RemoveHostObjectFromScript = 50,
  OpenDevToolsWindow = 51,
  add_ContainsFullScreenElementChanged = 52,
  remove_ContainsFullScreenElementChanged = 53,
  get_ContainsFullScreenElement = 54,
  add_WebResourceRequested = 55,
  remove_WebResourceRequested = 56,
  AddWebResourceRequestedFilter = 57,
  RemoveWebResourceRequestedFilter = 58,
  add_WindowCloseRequested = 59,
  remove_WindowCloseRequested = 60,
  count = 61,
};
}

namespace settings { // ICoreWebView2Settings, 2 and 3: a get and a put per property
enum : int {
  get_IsScriptEnabled = 3,
  put_IsScriptEnabled = 4,
  get_IsWebMessageEnabled = 5,
  put_IsWebMessageEnabled = 6,
  get_AreDefaultScriptDialogsEnabled = 7,
  put_AreDefaultScriptDialogsEnabled = 8,
  get_IsStatusBarEnabled = 9,
  put_IsStatusBarEnabled = 10,
  get_AreDevToolsEnabled = 11,
  put_AreDevToolsEnabled = 12,
  get_AreDefaultContextMenusEnabled = 13,
  put_AreDefaultContextMenusEnabled = 14,
  get_AreHostObjectsAllowed = 15,
  put_AreHostObjectsAllowed = 16,
  get_IsZoomControlEnabled = 17,
  put_IsZoomControlEnabled = 18,
  get_IsBuiltInErrorPageEnabled = 19,
  put_IsBuiltInErrorPageEnabled = 20,
  // ICoreWebView2Settings2
  get_UserAgent = 21,
  put_UserAgent = 22,
  // ICoreWebView2Settings3
  get_AreBrowserAcceleratorKeysEnabled = 23,
  put_AreBrowserAcceleratorKeysEnabled = 24,
  count = 25,
};
}

namespace resource_requested_args { // ICoreWebView2WebResourceRequestedEventArgs
enum : int {
  get_Request = 3,
  get_Response = 4,
  put_Response = 5,
  GetDeferral = 6,
  get_ResourceContext = 7,
  count = 8,
};
}

namespace request { // ICoreWebView2WebResourceRequest
enum : int {
  get_Uri = 3,
  put_Uri = 4,
  get_Method = 5,
  put_Method = 6,
  get_Content = 7,
  put_Content = 8,
  get_Headers = 9,
  count = 10,
};
}

namespace response { // ICoreWebView2WebResourceResponse
enum : int {
  get_Content = 3,
  put_Content = 4,
  get_Headers = 5,
  get_StatusCode = 6,
  put_StatusCode = 7,
  get_ReasonPhrase = 8,
  put_ReasonPhrase = 9,
  count = 10,
};
}

namespace request_headers { // ICoreWebView2HttpRequestHeaders
enum : int {
  GetHeader = 3,
  GetHeaders = 4,
  Contains = 5,
  SetHeader = 6,
  RemoveHeader = 7,
  GetIterator = 8,
  count = 9,
};
}

namespace response_headers { // ICoreWebView2HttpResponseHeaders
enum : int {
  AppendHeader = 3,
  Contains = 4,
  GetHeader = 5,
  GetHeaders = 6,
  GetIterator = 7,
  count = 8,
};
}

namespace headers_iterator { // ICoreWebView2HttpHeadersCollectionIterator
enum : int {
  GetCurrentHeader = 3,
  get_HasCurrentHeader = 4,
  MoveNext = 5,
  count = 6,
};
}

namespace deferral { // ICoreWebView2Deferral
enum : int { Complete = 3, count = 4 };
}

namespace message_args { // ICoreWebView2WebMessageReceivedEventArgs
enum : int {
  get_Source = 3,
  get_WebMessageAsJson = 4,
  TryGetWebMessageAsString = 5,
  count = 6,
};
}

namespace navigation_args { // ICoreWebView2NavigationStartingEventArgs
enum : int {
  get_Uri = 3,
  get_IsUserInitiated = 4,
  get_IsRedirected = 5,
  get_RequestHeaders = 6,
  get_Cancel = 7,
  put_Cancel = 8,
  get_NavigationId = 9,
  count = 10,
};
}

namespace new_window_args { // ICoreWebView2NewWindowRequestedEventArgs
enum : int {
  get_Uri = 3,
  put_NewWindow = 4, // the put comes first here
  get_NewWindow = 5,
  put_Handled = 6,
  get_Handled = 7,
  get_IsUserInitiated = 8,
  GetDeferral = 9,
  get_WindowFeatures = 10,
  count = 11,
};
}

namespace process_failed_args { // ICoreWebView2ProcessFailedEventArgs
enum : int { get_ProcessFailedKind = 3, count = 4 };
}

} // namespace standin::slots
