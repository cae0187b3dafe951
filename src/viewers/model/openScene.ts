// Loads a model, lights it and draws it on demand in a canvas of its own.
import {
  Box3,
  BufferAttribute,
  BufferGeometry,
  Color,
  DirectionalLight,
  Group,
  HemisphereLight,
  LineBasicMaterial,
  LineSegments,
  LoadingManager,
  Mesh,
  MeshStandardMaterial,
  PerspectiveCamera,
  Points,
  PointsMaterial,
  Scene,
  Sphere,
  SRGBColorSpace,
  Texture,
  Vector3,
  WebGLRenderer,
  DoubleSide,
} from "three";
import type { Loader, Material, Object3D } from "three";
import { OrbitControls } from "three/examples/jsm/controls/OrbitControls.js";
import { GLTFLoader } from "three/examples/jsm/loaders/GLTFLoader.js";

import { assetUrl } from "../../platform";
import { dirname, hasScheme, resolveHref } from "../services/paths";
import { type ByteSource, sourceBytes } from "../services/byteSource";
import { parsedInWorker, parseInWorker } from "./modelClient";
import type { Part } from "./modelParse";
import { sideFileUrl, triangleCount } from "./parse/modelRules";

export interface SceneHandle {
  triangles: number;
  /** Points of a point cloud (a PLY file without faces); 0 otherwise. */
  points: number;
  setZoom(zoom: number): void;
  setWireframe(on: boolean): void;
  reset(): void;
  dispose(): void;
}

export const NO_SHAPES = "There are no 3D shapes in this file.";
const GREY = 0xb8bcc4;

function geometryOf(part: Part): BufferGeometry {
  const geometry = new BufferGeometry();
  for (const [name, a] of Object.entries(part.attributes)) {
    geometry.setAttribute(name, new BufferAttribute(a.array, a.itemSize, a.normalized));
  }
  if (part.index) geometry.setIndex(new BufferAttribute(part.index, 1));
  const [x0, y0, z0, x1, y1, z1] = part.box;
  geometry.boundingBox = new Box3(new Vector3(x0, y0, z0), new Vector3(x1, y1, z1));
  const [cx, cy, cz, radius] = part.sphere;
  geometry.boundingSphere = new Sphere(new Vector3(cx, cy, cz), radius);
  return geometry;
}

/** STL and PLY geometry: vertex colours when the file has them, else grey. */
function scanMaterial(geometry: BufferGeometry): MeshStandardMaterial {
  const coloured = geometry.getAttribute("color") !== undefined;
  return new MeshStandardMaterial({
    color: coloured ? 0xffffff : GREY,
    vertexColors: coloured,
    roughness: 0.6,
    metalness: 0.05,
  });
}

function buildParts(parts: Part[], ext: string): Group {
  const model = new Group();
  for (const part of parts) {
    const geometry = geometryOf(part);
    const coloured = geometry.getAttribute("color") !== undefined;
    if (part.kind === "points") {
      model.add(new Points(geometry, new PointsMaterial({ size: 2, sizeAttenuation: false, vertexColors: coloured, color: coloured ? 0xffffff : GREY })));
    } else if (part.kind === "lines") {
      model.add(new LineSegments(geometry, new LineBasicMaterial({ color: 0x5e6470 })));
    } else if (ext === "obj") {
      model.add(new Mesh(geometry, new MeshStandardMaterial({ color: GREY, roughness: 0.6, metalness: 0, side: DoubleSide })));
    } else {
      model.add(new Mesh(geometry, scanMaterial(geometry)));
    }
  }
  return model;
}

/** Answers every picture it is asked for with a failure, without a request. */
class RefusingLoader {
  load(_url: string, _onLoad: unknown, _onProgress: unknown, onError?: (error: Error) => void): void {
    queueMicrotask(() => onError?.(new Error("A picture from elsewhere is left out.")));
  }
}

async function loadGltf(bytes: ArrayBuffer, path: string): Promise<Object3D> {
  const folder = dirname(path);
  const urlOf = (url: string) => sideFileUrl(url, folder, { hasScheme, resolveHref, assetUrl });
  const manager = new LoadingManager();
  manager.setURLModifier(urlOf);
  // Pictures from elsewhere are left out before any request, "about:blank" included.
  const remote = { global: false, lastIndex: 0, test: (uri: string) => urlOf(uri) === "about:blank" };
  manager.addHandler(remote as unknown as RegExp, new RefusingLoader() as unknown as Loader);
  const loader = new GLTFLoader(manager);
  const gltf = await loader.parseAsync(bytes, "");
  return gltf.scene;
}

function materialsOf(object: Object3D): Material[] {
  const material = (object as { material?: Material | Material[] }).material;
  return material === undefined ? [] : Array.isArray(material) ? material : [material];
}

/** Releases every geometry, material and texture under `root`. */
export function disposeTree(root: Object3D): void {
  root.traverse((object) => {
    (object as { geometry?: BufferGeometry }).geometry?.dispose();
    for (const material of materialsOf(object)) {
      for (const value of Object.values(material)) if (value instanceof Texture) value.dispose();
      material.dispose();
    }
  });
}

interface Counted {
  meshes: BufferGeometry[];
  points: number;
}

function countShapes(root: Object3D): Counted {
  const meshes: BufferGeometry[] = [];
  let points = 0;
  root.updateMatrixWorld(true);
  root.traverse((object) => {
    const geometry = (object as { geometry?: BufferGeometry }).geometry;
    const vertices = geometry?.getAttribute("position")?.count ?? 0;
    if ((object as Mesh).isMesh && vertices > 0) meshes.push(geometry!);
    else if ((object as Points).isPoints && vertices > 0) points += vertices;
  });
  return { meshes, points };
}

/**
 * Loads the model into `container` and answers the handle that controls it.
 * A model parsed in the worker may come as the address the worker fetches.
 */
export async function openScene(container: HTMLElement, source: ByteSource, ext: string, path: string): Promise<SceneHandle> {
  const model: Object3D = parsedInWorker(ext)
    ? buildParts(await parseInWorker(source, ext), ext)
    : await loadGltf(await sourceBytes(source), path);

  let renderer: WebGLRenderer | null = null;
  try {
    const { meshes, points } = countShapes(model);
    // A point cloud is only a shape of its own in a PLY file.
    if (meshes.length === 0 && !(ext === "ply" && points > 0)) throw new Error(NO_SHAPES);
    renderer = new WebGLRenderer({ antialias: true, alpha: true });
    return buildView(container, renderer, model, ext, { triangles: triangleCount(meshes), points: meshes.length === 0 ? points : 0 });
  } catch (error) {
    disposeTree(model);
    if (renderer) {
      renderer.dispose();
      renderer.forceContextLoss();
      renderer.domElement.remove();
    }
    throw error;
  }
}

function buildView(
  container: HTMLElement,
  renderer: WebGLRenderer,
  model: Object3D,
  ext: string,
  counts: { triangles: number; points: number },
): SceneHandle {
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.outputColorSpace = SRGBColorSpace;
  renderer.setClearColor(new Color(0x000000), 0);
  const canvas = renderer.domElement;
  canvas.className = "model-canvas";
  container.appendChild(canvas);

  const scene = new Scene();
  scene.add(new HemisphereLight(0xffffff, 0x8890a0, 2.2));
  const light = new DirectionalLight(0xffffff, 2.2);
  scene.add(light);

  // Scanned models have their Z axis pointing up.
  if (ext === "stl" || ext === "ply") model.rotation.x = -Math.PI / 2;
  const holder = new Group();
  holder.add(model);
  scene.add(holder);
  holder.updateMatrixWorld(true);
  const box = new Box3().setFromObject(holder);
  const centre = box.isEmpty() ? new Vector3() : box.getCenter(new Vector3());
  holder.position.sub(centre);
  const r = Math.max(box.isEmpty() ? 0 : box.getSize(new Vector3()).length() / 2, 0.000001);

  const camera = new PerspectiveCamera(40, 1, r / 100, r * 100);
  const controls = new OrbitControls(camera, canvas);

  let frame = 0;
  const draw = () => {
    frame = 0;
    light.position.copy(camera.position).add(new Vector3(2 * r, 3 * r, 0));
    renderer.render(scene, camera);
  };
  const request = () => {
    if (frame === 0) frame = requestAnimationFrame(draw);
  };
  const home = () => {
    camera.position.set(1.7 * r, 1.2 * r, 2.8 * r);
    camera.lookAt(0, 0, 0);
    controls.target.set(0, 0, 0);
    controls.update();
    request();
  };
  controls.addEventListener("change", request);

  const resize = () => {
    const width = container.clientWidth;
    const height = container.clientHeight;
    if (width <= 0 || height <= 0) return;
    renderer.setSize(width, height, false);
    camera.aspect = width / height;
    camera.updateProjectionMatrix();
    request();
  };
  const observer = new ResizeObserver(resize);
  observer.observe(container);
  resize();
  home();

  let disposed = false;
  return {
    triangles: counts.triangles,
    points: counts.points,
    setZoom(zoom) {
      camera.zoom = zoom;
      camera.updateProjectionMatrix();
      request();
    },
    setWireframe(on) {
      model.traverse((object) => {
        for (const material of materialsOf(object)) {
          if ("wireframe" in material) (material as MeshStandardMaterial).wireframe = on;
        }
      });
      request();
    },
    reset: home,
    dispose() {
      if (disposed) return;
      disposed = true;
      if (frame !== 0) cancelAnimationFrame(frame);
      frame = 0;
      observer.disconnect();
      controls.removeEventListener("change", request);
      controls.dispose();
      disposeTree(scene);
      renderer.dispose();
      renderer.forceContextLoss();
      canvas.remove();
    },
  };
}
