// The parts of foliate-js this viewer uses (the package ships no types).

declare module "foliate-js/epub.js" {
  export interface TocItem {
    label?: string;
    href?: string;
    subitems?: TocItem[] | null;
  }
  export interface Resolved {
    index: number;
    anchor?: (doc: Document) => Element | Range | number | null;
  }
  export interface Section {
    id: string;
    load(): Promise<string> | string;
    unload?(): void;
    size: number;
    linear?: string;
    cfi?: string;
    resolveHref?(href: string): string;
  }
  export interface Loader {
    loadText(name: string): string | null | Promise<string | null>;
    loadBlob(name: string, type?: string): Blob | null | Promise<Blob | null>;
    getSize(name: string): number;
    sha1?: (data: Uint8Array) => Promise<Uint8Array>;
  }
  export class EPUB {
    constructor(loader: Loader);
    init(): Promise<EPUB>;
    sections: Section[];
    toc?: TocItem[];
    dir?: string;
    rendition?: { layout?: string; spread?: string; viewport?: unknown };
    transformTarget?: EventTarget;
    resolveHref(href: string): Resolved | null;
    resolveCFI(cfi: string): Resolved;
    isExternal(uri: string): boolean;
    splitTOCHref(href: string): string[];
    destroy(): void;
  }
}

declare module "foliate-js/epubcfi.js" {
  export const isCFI: RegExp;
  export function joinIndir(...cfis: string[]): string;
  export function fromRange(range: Range): string;
  export const fake: { fromIndex(index: number): string; toIndex(part: unknown): number };
}

declare module "foliate-js/paginator.js";
declare module "foliate-js/fixed-layout.js";
