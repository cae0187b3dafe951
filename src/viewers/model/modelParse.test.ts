import { BufferGeometry, Material, Mesh, MeshStandardMaterial, Texture, BoxGeometry, Group } from "three";
import { describe, expect, it, vi } from "vitest";

import { parseModel, transferables } from "./modelParse";
import { NO_SHAPES, disposeTree, openScene } from "./openScene";

function text(s: string): ArrayBuffer {
  const encoded = new TextEncoder().encode(s);
  const buffer = new ArrayBuffer(encoded.length);
  new Uint8Array(buffer).set(encoded);
  return buffer;
}

const CUBE_OBJ = `v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1
mtllib wood.mtl\nusemtl oak
f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n`;

function plyHeader(vertices: number, faces: number, colour = false): string {
  return [
    "ply",
    "format ascii 1.0",
    `element vertex ${vertices}`,
    "property float x",
    "property float y",
    "property float z",
    ...(colour ? ["property uchar red", "property uchar green", "property uchar blue"] : []),
    ...(faces > 0 ? [`element face ${faces}`, "property list uchar int vertex_indices"] : []),
    "end_header",
  ].join("\n");
}

/** A binary STL of a unit cube: 12 triangles. */
function cubeStl(): ArrayBuffer {
  const corners = [
    [0, 0, 0], [1, 0, 0], [1, 1, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [1, 1, 1], [0, 1, 1],
  ];
  const faces = [[0, 2, 1], [0, 3, 2], [4, 5, 6], [4, 6, 7], [0, 1, 5], [0, 5, 4], [1, 2, 6], [1, 6, 5], [2, 3, 7], [2, 7, 6], [3, 0, 4], [3, 4, 7]];
  const view = new DataView(new ArrayBuffer(84 + 50 * faces.length));
  view.setUint32(80, faces.length, true);
  faces.forEach((face, i) => {
    face.forEach((corner, k) => corners[corner]!.forEach((v, axis) => view.setFloat32(84 + i * 50 + 12 + k * 12 + axis * 4, v, true)));
  });
  return view.buffer;
}

describe("parseModel", () => {
  it.each([
    // [what, bytes, extension, kind, triangles or points]
    ["a binary STL cube", cubeStl(), "stl", "mesh", 36],
    ["an OBJ cube with a material library", text(CUBE_OBJ), "obj", "mesh", 36],
    ["a PLY with faces", text(`${plyHeader(3, 1)}\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n`), "ply", "mesh", 3],
    ["a PLY without faces", text(`${plyHeader(4, 0, true)}\n0 0 0 255 0 0\n1 0 0 0 255 0\n0 1 0 0 0 255\n0 0 1 9 9 9\n`), "ply", "points", 4],
  ])("reads %s", (_, bytes, ext, kind, count) => {
    const [part, ...rest] = parseModel(bytes, ext);
    expect(rest).toEqual([]);
    expect(part!.kind).toBe(kind);
    const positions = part!.attributes.position!.array.length / 3;
    expect(part!.index ? part!.index.length : positions).toBe(count);
    if (kind === "mesh") {
      // the STL cube's file normals are zero: they are computed instead, so every one has a length
      const normals = part!.attributes.normal!.array;
      for (let i = 0; i < normals.length; i += 3) expect(Math.hypot(normals[i]!, normals[i + 1]!, normals[i + 2]!)).toBeCloseTo(1);
    }
  });

  it("keeps a PLY file's vertex colours and hands each buffer over once", () => {
    const parts = parseModel(text(`${plyHeader(2, 0, true)}\n0 0 0 255 0 0\n1 1 1 0 0 255\n`), "ply");
    const colour = parts[0]!.attributes.color!;
    expect(Array.from(colour.array).map((v) => (colour.normalized ? v / 255 : v))).toEqual([1, 0, 0, 0, 0, 1]);
    expect(parts[0]!.box).toEqual([0, 0, 0, 1, 1, 1]);
    expect(new Set(transferables(parts)).size).toBe(transferables(parts).length);
  });
});

describe("openScene", () => {
  it.each([
    ["an OBJ file holding only points", "v 0 0 0\nv 1 1 1\np 1 2\n", "obj"],
    ["an OBJ file holding only lines", "v 0 0 0\nv 1 1 1\nl 1 2\n", "obj"],
    ["a text STL without facets", `solid nothing\n${" ".repeat(100)}\nendsolid nothing\n`, "stl"],
  ])("fails on %s and releases what it loaded", async (_, content, ext) => {
    const released = vi.spyOn(BufferGeometry.prototype, "dispose");
    const container = document.createElement("div");
    await expect(openScene(container, text(content), ext, "/m/x." + ext)).rejects.toThrow(NO_SHAPES);
    expect(released).toHaveBeenCalled();
    expect(container.childElementCount).toBe(0);
  });

  it("releases geometries, materials and their textures", () => {
    const texture = new Texture();
    const material = new MeshStandardMaterial({ map: texture });
    const geometry = new BoxGeometry();
    const root = new Group();
    root.add(new Mesh(geometry, [material, material]));
    const spies = [vi.spyOn(texture, "dispose"), vi.spyOn(material as Material, "dispose"), vi.spyOn(geometry, "dispose")];
    disposeTree(root);
    for (const spy of spies) expect(spy).toHaveBeenCalled();
  });
});
