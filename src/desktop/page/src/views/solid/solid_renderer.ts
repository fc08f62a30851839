// Our own small WebGL 2 renderer of the 3-D panes: one program, one buffer set per mesh made on
// first use and kept for every later frame, an opaque pass with depth writes and a translucent
// pass blended over it without.
import { census, type Census, type Rgb } from './census.js';
import { orbitAxes, orbitMatrix, type Orbit } from './orbit.js';
import { meshReadable, type Mesh } from './scene.js';
import type { DrawItem, Paint } from './scene_items.js';

export const PAINTS: Record<Paint, [number, number, number]> = {
  body: [0.62, 0.66, 0.70],
  a: [0.35, 0.60, 0.95],
  b: [0.62, 0.66, 0.70],
  removed: [0.92, 0.30, 0.26],
  added: [0.24, 0.74, 0.42],
  marked: [1.00, 0.78, 0.20],
};

const GHOST_ALPHA = 0.28;

const VERTEX = `#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat4 view;
uniform mat3 eye;
out vec3 world;
out vec3 facing;
void main() {
  vec4 placed = model * vec4(position, 1.0);
  world = placed.xyz;
  facing = eye * mat3(model) * normal;
  gl_Position = view * placed;
}`;

const FRAGMENT = `#version 300 es
precision highp float;
uniform vec3 color;
uniform float alpha;
uniform vec4 cut;
uniform int cutting;
in vec3 world;
in vec3 facing;
out vec4 fragment;
void main() {
  if (cutting == 1 && dot(cut.xyz, world) > cut.w) discard;
  float light = 0.4 + 0.6 * abs(dot(normalize(facing), normalize(vec3(0.35, 0.55, 1.0))));
  float darkening = gl_FrontFacing ? 1.0 : 0.55;
  fragment = vec4(color * light * darkening, alpha);
}`;

interface MeshBuffers {
  array: WebGLVertexArrayObject;
  buffers: WebGLBuffer[];
}

type Uniform = 'model' | 'view' | 'eye' | 'color' | 'alpha' | 'cut' | 'cutting';

export class RendererFailure extends Error {}

// A placement's 3 × 4 rows as a 4 × 4 matrix, rows first.
const square = (matrix: number[]): Float32Array => new Float32Array([...matrix.slice(0, 12), 0, 0, 0, 1]);

// Whether a placement turns the model inside out (a mirror), which turns its faces' winding.
const mirrors = (m: number[]): boolean =>
  m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]) < 0;

export class SolidRenderer {
  private readonly gl: WebGL2RenderingContext;
  private readonly program: WebGLProgram;
  private readonly uniforms: Record<Uniform, WebGLUniformLocation | null>;
  private readonly meshes = new Map<number, MeshBuffers | null>();
  private bytes: Uint8Array | null = null;
  private background: Rgb = [255, 255, 255];
  made = 0; // buffer sets made so far, for checks that they are made once

  constructor(private readonly canvas: HTMLCanvasElement) {
    const gl = canvas.getContext('webgl2', { alpha: false, antialias: true, preserveDrawingBuffer: true });
    if (!gl) throw new RendererFailure('no webgl2');
    this.gl = gl;
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, VERTEX], [gl.FRAGMENT_SHADER, FRAGMENT]] as const) {
      const shader = gl.createShader(type)!;
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
      gl.deleteShader(shader);
    }
    gl.bindAttribLocation(program, 0, 'position');
    gl.bindAttribLocation(program, 1, 'normal');
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      gl.deleteProgram(program);
      throw new RendererFailure('shader');
    }
    this.program = program;
    const names: Uniform[] = ['model', 'view', 'eye', 'color', 'alpha', 'cut', 'cutting'];
    this.uniforms = Object.fromEntries(names.map((name) => [name, gl.getUniformLocation(program, name)])) as typeof this.uniforms;
  }

  // Holds the scene's bytes; new bytes release every buffer made from the old ones.
  load(bytes: Uint8Array): void {
    if (bytes === this.bytes) return;
    this.release();
    this.bytes = bytes;
  }

  // Draws the items and answers the number of triangles drawn.
  draw(items: DrawItem[], orbit: Orbit, plane: [number, number, number, number] | null, depth: number, background: Rgb): number {
    const { gl, canvas } = this;
    this.background = background;
    gl.viewport(0, 0, canvas.width, canvas.height);
    gl.clearColor(background[0] / 255, background[1] / 255, background[2] / 255, 1);
    gl.depthMask(true);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    const ratio = window.devicePixelRatio || 1;
    const width = canvas.width / ratio;
    const height = canvas.height / ratio;
    if (!this.bytes || width <= 0 || height <= 0) return 0;
    const u = this.uniforms;
    gl.useProgram(this.program);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);
    gl.uniformMatrix4fv(u.view, true, orbitMatrix(orbit, width, height, depth));
    const { right, up, back } = orbitAxes(orbit);
    gl.uniformMatrix3fv(u.eye, true, [...right, ...up, ...back]);
    gl.uniform1i(u.cutting, plane ? 1 : 0);
    gl.uniform4fv(u.cut, plane ?? [0, 0, 0, 0]);
    let drawn = 0;
    gl.disable(gl.BLEND);
    for (const item of items) if (!item.ghost) drawn += this.item(item);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    gl.depthMask(false);
    for (const item of items) if (item.ghost) drawn += this.item(item);
    gl.depthMask(true);
    gl.disable(gl.BLEND);
    gl.disable(gl.POLYGON_OFFSET_FILL);
    gl.frontFace(gl.CCW);
    gl.bindVertexArray(null);
    return drawn;
  }

  // The shares of drawn, removed and added pixels of the last frame, read back from the canvas.
  census(): Census {
    const { gl } = this;
    const width = gl.drawingBufferWidth;
    const height = gl.drawingBufferHeight;
    const pixels = new Uint8Array(4 * width * height);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    return census(pixels, this.background);
  }

  dispose(): void {
    this.release();
    this.bytes = null;
    this.gl.deleteProgram(this.program);
  }

  private item(item: DrawItem): number {
    const buffers = this.buffers(item.mesh);
    if (!buffers) return 0;
    const { gl } = this;
    const u = this.uniforms;
    const [first, count] = item.range ?? [0, 3 * item.mesh.triangles];
    gl.uniformMatrix4fv(u.model, true, square(item.matrix));
    gl.uniform3fv(u.color, PAINTS[item.paint]);
    gl.uniform1f(u.alpha, item.ghost ? GHOST_ALPHA : 1);
    const lifted = item.paint !== 'body' && item.paint !== 'a' && item.paint !== 'b';
    if (lifted) {
      const offset = item.paint === 'marked' ? -2 : -1;
      gl.enable(gl.POLYGON_OFFSET_FILL);
      gl.polygonOffset(offset, offset);
    } else {
      gl.disable(gl.POLYGON_OFFSET_FILL);
    }
    gl.frontFace(mirrors(item.matrix) ? gl.CW : gl.CCW);
    gl.bindVertexArray(buffers.array);
    gl.drawElements(gl.TRIANGLES, count, gl.UNSIGNED_INT, 4 * first);
    return Math.floor(count / 3);
  }

  // The buffer set of a mesh, made on first use; none for a mesh whose blocks are not all there.
  private buffers(mesh: Mesh): MeshBuffers | null {
    const known = this.meshes.get(mesh.at);
    if (known !== undefined) return known;
    const bytes = this.bytes!;
    if (!meshReadable(mesh, bytes)) {
      this.meshes.set(mesh.at, null);
      return null;
    }
    const { gl } = this;
    const array = gl.createVertexArray();
    gl.bindVertexArray(array);
    const block = 12 * mesh.vertices;
    const buffers = [0, 1].map((location) => {
      const buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, bytes, gl.STATIC_DRAW, mesh.at + location * block, block);
      gl.enableVertexAttribArray(location);
      gl.vertexAttribPointer(location, 3, gl.FLOAT, false, 0, 0);
      return buffer;
    });
    const indices = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, bytes, gl.STATIC_DRAW, mesh.at + 2 * block, 12 * mesh.triangles);
    gl.bindVertexArray(null);
    const made = { array, buffers: [...buffers, indices] };
    this.meshes.set(mesh.at, made);
    this.made += 1;
    return made;
  }

  private release(): void {
    const { gl } = this;
    for (const made of this.meshes.values()) {
      if (!made) continue;
      gl.deleteVertexArray(made.array);
      for (const buffer of made.buffers) gl.deleteBuffer(buffer);
    }
    this.meshes.clear();
  }
}
