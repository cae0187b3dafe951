// Rules of the model viewer that need no 3D library: which addresses a
// glTF file may reach, and how triangles are counted.

/**
 * Where a glTF side file is read from: data and blob addresses stay; any
 * other address with a scheme becomes "about:blank", so nothing is fetched
 * from elsewhere; a relative reference is read from the model's folder.
 */
export function sideFileUrl(
  url: string,
  folder: string,
  helpers: {
    hasScheme: (link: string) => boolean;
    resolveHref: (folder: string, link: string) => string;
    assetUrl: (path: string) => string;
  },
): string {
  if (/^(?:data|blob):/i.test(url)) return url;
  if (helpers.hasScheme(url)) return "about:blank";
  let reference = url;
  try {
    reference = decodeURIComponent(url);
  } catch {
    // left as written
  }
  return helpers.assetUrl(helpers.resolveHref(folder, reference));
}

export interface CountedGeometry {
  index: { count: number } | null;
  attributes: { position?: { count: number } };
}

/** Triangles of the meshes: index count, else vertex count, over three; rounded. */
export function triangleCount(geometries: readonly CountedGeometry[]): number {
  let sum = 0;
  for (const g of geometries) sum += (g.index ? g.index.count : (g.attributes.position?.count ?? 0)) / 3;
  return Math.round(sum);
}
