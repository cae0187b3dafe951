// STL, PLY and OBJ files parsed into plain arrays, so that the work can run
// in a worker and the arrays move to the window without copying.
import { BufferGeometry, Group, LineSegments, Mesh, Points } from "three";
import type { Object3D } from "three";
import { OBJLoader } from "three/examples/jsm/loaders/OBJLoader.js";
import { PLYLoader } from "three/examples/jsm/loaders/PLYLoader.js";
import { STLLoader } from "three/examples/jsm/loaders/STLLoader.js";

export type PartKind = "mesh" | "lines" | "points";

export interface PartAttribute {
  array: Float32Array | Uint8Array | Uint16Array | Uint32Array | Int8Array | Int16Array | Int32Array;
  itemSize: number;
  normalized: boolean;
}

export interface Part {
  kind: PartKind;
  attributes: Record<string, PartAttribute>;
  index: Uint16Array | Uint32Array | null;
  box: [number, number, number, number, number, number];
  sphere: [number, number, number, number];
}

/** True when some normal has no length, as many exporters write them. */
function hasEmptyNormals(geometry: BufferGeometry): boolean {
  const normals = geometry.getAttribute("normal")?.array;
  if (!normals) return true;
  for (let i = 0; i + 2 < normals.length; i += 3) {
    if (normals[i] === 0 && normals[i + 1] === 0 && normals[i + 2] === 0) return true;
  }
  return false;
}

function partOf(kind: PartKind, geometry: BufferGeometry): Part {
  if (kind === "mesh" && hasEmptyNormals(geometry)) geometry.computeVertexNormals();
  geometry.computeBoundingBox();
  geometry.computeBoundingSphere();
  const attributes: Record<string, PartAttribute> = {};
  for (const [name, attribute] of Object.entries(geometry.attributes)) {
    if (!("array" in attribute) || (attribute as { isInterleavedBufferAttribute?: boolean }).isInterleavedBufferAttribute) continue;
    attributes[name] = {
      array: attribute.array as PartAttribute["array"],
      itemSize: attribute.itemSize,
      normalized: attribute.normalized,
    };
  }
  const { min, max } = geometry.boundingBox!;
  const { center, radius } = geometry.boundingSphere!;
  return {
    kind,
    attributes,
    index: (geometry.index?.array as Uint16Array | Uint32Array | undefined) ?? null,
    box: [min.x, min.y, min.z, max.x, max.y, max.z],
    sphere: [center.x, center.y, center.z, radius],
  };
}

function objParts(root: Object3D): Part[] {
  const parts: Part[] = [];
  root.traverse((object) => {
    if (object instanceof Mesh) parts.push(partOf("mesh", object.geometry));
    else if (object instanceof LineSegments) parts.push(partOf("lines", object.geometry));
    else if (object instanceof Points) parts.push(partOf("points", object.geometry));
  });
  return parts;
}

/** The parts of an STL, PLY or OBJ file; a PLY without faces is a point cloud. */
export function parseModel(bytes: ArrayBuffer, ext: string): Part[] {
  switch (ext) {
    case "stl":
      return [partOf("mesh", new STLLoader().parse(bytes))];
    case "ply": {
      const geometry = new PLYLoader().parse(bytes);
      return [partOf(geometry.index ? "mesh" : "points", geometry)];
    }
    case "obj":
      return objParts(new OBJLoader().parse(new TextDecoder().decode(bytes)) as Group);
    default:
      throw new Error(`Unknown model kind ${ext}.`);
  }
}

/** The buffers to hand over with the parts, each once. */
export function transferables(parts: readonly Part[]): ArrayBuffer[] {
  const buffers = new Set<ArrayBuffer>();
  for (const part of parts) {
    for (const attribute of Object.values(part.attributes)) buffers.add(attribute.array.buffer as ArrayBuffer);
    if (part.index) buffers.add(part.index.buffer as ArrayBuffer);
  }
  return [...buffers];
}
