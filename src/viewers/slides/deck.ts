/** One slide of a deck: its element, its title and its speaker notes. */
export interface Slide {
  el: HTMLElement;
  /** Possibly empty. */
  title: string;
  notes: HTMLElement | null;
}

/** A presentation read into ready-made slide elements. */
export interface SlideDeck {
  /** Slide size in points. */
  width: number;
  height: number;
  slides: Slide[];
  /** Frees what the deck holds (object URLs). Called once. */
  close(): void;
}

/** Reports how far a reader got: slides built so far of all. */
export type DeckProgress = (done: number, total: number) => void;
