import { siteBase } from "../platform";

export const HELP_LINKS = [
  { label: "Website", path: "/" },
  { label: "Getting started", path: "/docs/" },
  { label: "Troubleshoot", path: "/docs/troubleshoot/" },
  { label: "Known limitations", path: "/docs/known-limitations/" },
] as const;

/** Address of a page of the product web site, whose base the host sets. */
export function siteUrl(path: string): string {
  return siteBase() + path;
}

export function privacyPage(): string {
  return siteUrl("/privacy/");
}
