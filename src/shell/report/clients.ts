// The two libraries of issue reports, each loaded on first use behind a seam
// that tests replace: the analytics client with its support conversations,
// and the DOM-to-PNG screenshot renderer.

/** What the report sender needs from the analytics client. */
export interface AnalyticsClient {
  /** The identified person's id, or null when the client identifies nobody. */
  identifiedId(): string | null;
  reset(): void;
  identify(id: string, properties: Record<string, string>): void;
  conversationsAvailable(): boolean;
  unavailableReason(): string | null;
  /** Sends a new conversation; null when the extension is not there. */
  sendNewConversation(message: string, email: string): Promise<unknown>;
}

export type AnalyticsLoader = (key: string, host: string) => Promise<AnalyticsClient>;

export interface ScreenshotOptions {
  scale: number;
  width: number;
  height: number;
  filter: (node: Node) => boolean;
}
export type ScreenshotRenderer = (node: HTMLElement, options: ScreenshotOptions) => Promise<string>;

const realAnalytics: AnalyticsLoader = async (key, host) => {
  const [{ default: posthog }] = await Promise.all([
    import("posthog-js/dist/module.no-external"),
    import("posthog-js/dist/conversations"),
  ]);
  const config = {
    api_host: host,
    disable_external_dependency_loading: true,
    autocapture: false,
    capture_pageview: false,
    capture_pageleave: false,
    capture_exceptions: false,
    capture_performance: false,
    enable_heatmaps: false,
    capture_dead_clicks: false,
    disable_session_recording: true,
    disable_surveys: true,
    disable_product_tours: true,
    disable_web_experiments: true,
    advanced_disable_feature_flags: true,
    advanced_disable_feature_flags_on_first_load: true,
    person_profiles: "identified_only",
    persistence: "localStorage",
    save_referrer: false,
    before_send: (event: { event: string } | null) =>
      event && (event.event === "$identify" || event.event === "$set") ? event : null,
  };
  posthog.init(key, config as unknown as Parameters<typeof posthog.init>[1]);
  type Conversations = {
    isAvailable(): boolean;
    getUnavailableReason(): string | null;
    sendMessage(m: string, t?: { email?: string }, fresh?: boolean): Promise<unknown>;
  };
  const conversations = () =>
    (posthog as unknown as { conversations?: Conversations }).conversations;
  return {
    identifiedId: () =>
      posthog.get_property("$user_state") === "identified" ? posthog.get_distinct_id() : null,
    reset: () => posthog.reset(),
    identify: (id, properties) => posthog.identify(id, properties),
    conversationsAvailable: () => conversations()?.isAvailable() ?? false,
    unavailableReason: () => conversations()?.getUnavailableReason() ?? null,
    sendNewConversation: async (message, email) => {
      const c = conversations();
      if (!c) return null;
      return c.sendMessage(message, { email }, true);
    },
  };
};

const realScreenshot: ScreenshotRenderer = async (node, options) => {
  const { domToPng } = await import("modern-screenshot");
  return domToPng(node, options);
};

let analyticsLoader: AnalyticsLoader = realAnalytics;
let screenshotRenderer: ScreenshotRenderer = realScreenshot;
let client: Promise<AnalyticsClient> | null = null;
let clientFailed = false;

/** Tests only: replace the loaders (and forget a loaded client). */
export function setReportClients(next: {
  analytics?: AnalyticsLoader;
  screenshot?: ScreenshotRenderer;
}): void {
  if (next.analytics) analyticsLoader = next.analytics;
  if (next.screenshot) screenshotRenderer = next.screenshot;
  client = null;
  clientFailed = false;
}

/** The analytics client, loaded once per page; a failed load is not retried. */
export function analyticsClient(key: string, host: string): Promise<AnalyticsClient> {
  if (clientFailed) return Promise.reject(new Error("The analytics client did not load"));
  client ??= analyticsLoader(key, host).catch((e: unknown) => {
    clientFailed = true;
    throw e;
  });
  return client;
}

export function renderScreenshot(node: HTMLElement, options: ScreenshotOptions): Promise<string> {
  return screenshotRenderer(node, options);
}
