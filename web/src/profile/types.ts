/** What the picture calls answer: the shown picture's address, or null after a removal. */
export interface PictureAnswer {
  image: string | null;
}

/** What starting two-step sign-in answers. */
export interface TwoFactorSetup {
  totpURI: string;
  backupCodes: string[];
}

export interface TourState {
  completed: boolean;
}
