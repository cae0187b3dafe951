/** The product web site: https, no trailing slash. */
export const SITE_BASE = "https://quillfern.app";

export const HELP_LINKS = [
  { label: "Website", path: "/" },
  { label: "Getting started", path: "/docs/" },
  { label: "Troubleshoot", path: "/docs/troubleshoot/" },
  { label: "Known limitations", path: "/docs/known-limitations/" },
] as const;

export const PRIVACY_PAGE = `${SITE_BASE}/privacy/`;
