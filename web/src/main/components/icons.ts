// Path data of the views' line icons, on a 24 × 24 grid.
export const ICONS = {
  expandAll: 'M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5',
  collapseAll: 'M9 4v5H4M15 4v5h5M9 20v-5H4M15 20v-5h5',
  chevron: 'M8 5l8 7-8 7',
  collapseNonTimelined: 'M4 7h16M4 12h10M4 17h6',
  hideUnplaced:
    'M3 3l18 18M10.6 10.6a2 2 0 1 0 2.8 2.8M9.9 5.1A9.8 9.8 0 0 1 12 5c5 0 9 4 10 7a11.7 11.7 0 0 1-2.2 3.3M6.5 6.7C4.4 8 2.9 10 2 12c1 3 5 7 10 7 1.4 0 2.7-.3 3.9-.8',
  weekends: 'M3 9h18M8 2v4M16 2v4',
  addMilestone: 'M12 3l9 9-9 9-9-9z',
  diamond: 'M8 1l7 7-7 7-7-7z',
  delete: 'M6 6l12 12M18 6L6 18',
  add: 'M12 5v14M5 12h14',
  noteSheet: 'M5 4h11l3 3v13H5z',
  noteLines: 'M8 10h8M8 14h6',
  warningTriangle: 'M12 3.5 22 20H2z',
  warningMark: 'M12 10v4.5M12 17.5v.01',
} as const
